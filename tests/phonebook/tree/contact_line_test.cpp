// SPDX-License-Identifier: MIT
#include "contact_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox {
namespace {

struct SplitCase
{
    const char* name;
    std::string line;
    std::vector<std::string> want; // leading fields; the rest must be empty
};

TEST(SplitContactLine, FieldsAndUnquoting)
{
    // This builds "S;F;1;...;23", a line of 25 fields. The split keeps 21 of them, "S", "F" and 1
    // to 19, and drops 20 to 23.
    std::string longLine = "S;F";
    std::vector<std::string> first21 = {"S", "F"};
    for (int i = 1; i <= 23; ++i) {
        longLine += ";" + std::to_string(i);
        if (i <= 19)
            first21.push_back(std::to_string(i));
    }
    // The delimiter is chosen once per line: a semicolon if there is any, else a tab, else a
    // comma. Marks are stripped after the split, and only when a field starts and ends with a
    // matching pair, so a quoted delimiter still splits and an unmatched mark stays.
    const std::vector<SplitCase> cases = {
        {"semicolon", "Rossi;Mario;06 123", {"Rossi", "Mario", "06 123"}},
        {"tab when no semicolon", "Rossi\tMario\t06, 123", {"Rossi", "Mario", "06, 123"}},
        {"comma when neither", "Rossi,Mario,06 123", {"Rossi", "Mario", "06 123"}},
        {"semicolon wins over tab and comma", "Rossi\tMario;06,1", {"Rossi\tMario", "06,1"}},
        {"no delimiter", "Rossi Mario", {"Rossi Mario"}},
        {"empty line", "", {}},
        {"blanks kept", "  Rossi ; Mario ", {"  Rossi ", " Mario "}},
        {"empty surname", ";Mario", {"", "Mario"}},
        {"25 fields keep 21", longLine, first21},
        {"quotes removed", "\"Rossi\";'Mario';(nota)", {"Rossi", "Mario", "nota"}},
        {"quoted delimiter still splits", "\"Rossi;Bianchi\";Mario", {"\"Rossi", "Bianchi\"", "Mario"}},
        {"unmatched mark stays", "\"Rossi;(06) 123;'x\"", {"\"Rossi", "(06) 123", "'x\""}},
        {"lone marks stay", "\";(;'", {"\"", "(", "'"}},
        {"two quotes give empty", "\"\";()", {"", ""}},
        {"only the outer pair", "\"\"Rossi\"\"", {"\"Rossi\""}},
        {"display name e-mail left whole", "\"Mario Rossi\" <m@r.it>", {"\"Mario Rossi\" <m@r.it>"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fields = SplitContactLine(c.line);
        std::vector<std::string> want = c.want;
        // Padding the expected list to kContactFields with empty strings makes the comparison also
        // prove that every field past the listed ones is empty.
        want.resize(kContactFields);
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), want);
    }
}

} // namespace
} // namespace telvox
