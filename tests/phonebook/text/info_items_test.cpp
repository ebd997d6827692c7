// SPDX-License-Identifier: MIT
#include "contact_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox {
namespace {

// Tests the helpers that prepare information fields. MemoInfoLines trims typed items and divides
// them at every ;, dropping blank parts. JoinContactFields writes texts as ;-separated fields, and
// SplitContactLine must read them back unchanged, each text in its own field.
TEST(MemoInfoLines, EachItemTrimmedAndDividedAtItsSemicolons)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> items;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"no items", {}, {}},
        {"empty and blank items give nothing", {"", " \t "}, {}},
        {"kept as typed",
         {"06 1234 5678", "note \"quoted\"", "\"Villa Rosa\""},
         {"06 1234 5678", "note \"quoted\"", "\"Villa Rosa\""}},
        {"trimmed", {"  Tel. 111 \t"}, {"Tel. 111"}},
        {"a ; divides an item", {"casa;ufficio"}, {"casa", "ufficio"}},
        {"each part trimmed, blank parts dropped", {" a ; ;b;", ";"}, {"a", "b"}},
        {"utf-8 letters", {"caffè;Località"}, {"caffè", "Località"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MemoInfoLines(c.items), c.want);
    }
}

// Whatever the texts, the reader gives them back unchanged.
TEST(JoinContactFields, TheReaderGivesEveryTextBack)
{
    const std::vector<std::string> texts = {
        "plain", "06 1234 5678", "note \"quoted\"", "\"Villa Rosa\"", "'t Hooft'", "(nota)", "(06) 1234", "\"",
        "\"\"",  "()",           "\"a\" e \"b\"",   "x\ty",           "caffè",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Two name fields go in front, so the joined texts land at fields 2 and 3 of the split.
        const std::string line = "Rossi;Mario;" + JoinContactFields({text, "end"});
        const auto fields = SplitContactLine(line);
        EXPECT_EQ(fields[2], text);
        EXPECT_EQ(fields[3], "end");
    }
    EXPECT_EQ(JoinContactFields({}), "");
    // No texts give an empty string. Only a text wrapped in an outer pair has that pair doubled,
    // so "(2)" becomes "((2))".
    EXPECT_EQ(JoinContactFields({"1", "(2)", "3"}), "1;((2));3");
}

} // namespace
} // namespace telvox
