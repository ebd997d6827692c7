// SPDX-License-Identifier: MIT
#include "phonebook/text/contact_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace telvox {
namespace {

// Table-driven tests fix how a contact line is split into fields and how lines are built back from
// a surname, a first name and information texts. SplitContactLine is the reader. It takes ; over
// tab over comma as the delimiter, gives a fixed count of fields with at most 21 filled, and
// strips one outer pair of quotes, apostrophes or parentheses from each field. ContactLines and
// AppendContactLines are the writers, checked by feeding their output back through the reader.
// MemoInfoLines turns typed items into information texts. Each table row carries a name for
// SCOPED_TRACE, so a failure names the row that broke.
struct SplitCase
{
    const char* name;
    std::string line;
    std::vector<std::string> want; // leading fields; the rest must be empty
};

TEST(SplitContactLine, FieldsAndUnquoting)
{
    // longLine holds S, F and the numbers 1 to 23, 25 fields in all. first21 gets S, F and 1 to
    // 19, the 21 fields the reader must keep, so fields 20 to 23 are expected to be dropped.
    std::string longLine = "S;F";
    std::vector<std::string> first21 = {"S", "F"};
    for (int i = 1; i <= 23; ++i) {
        longLine += ";" + std::to_string(i);
        if (i <= 19)
            first21.push_back(std::to_string(i));
    }
    // The quoted-delimiter row shows that splitting comes before unquoting. The ; inside the
    // quotes still divides, so each half keeps an unmatched mark and nothing is stripped.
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
        // Fields past the listed ones must be empty, so the expectation is padded to the reader's
        // fixed field count before comparing.
        std::vector<std::string> want = c.want;
        want.resize(kContactFields);
        // The reader's result is copied into strings so that both its length and each field are
        // compared.
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), want);
    }
}

// Each item is trimmed of blanks and tabs and divided at every ;, and blank parts are dropped. So
// " a ; ;b;" gives a and b, and ";" alone gives nothing. Quotes inside an item stay as typed.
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
TEST(ContactLines, TheReaderGivesEveryTextBack)
{
    // These texts hold the marks the reader strips (quotes, apostrophes, parentheses), a lone or
    // doubled mark, a tab and UTF-8 bytes. The writer has to protect each one for the read-back
    // below to match.
    const std::vector<std::string> texts = {
        "plain", "06 1234 5678", "note \"quoted\"", "\"Villa Rosa\"", "'t Hooft'", "(nota)", "(06) 1234", "\"",
        "\"\"",  "()",           "\"a\" e \"b\"",   "x\ty",           "caffè",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The name mode changes only how surname and first name are written. The information
        // fields must come back unchanged in both modes.
        for (const NameFields names : {NameFields::Exact, NameFields::AsTyped}) {
            const std::vector<std::string> lines = ContactLines("Rossi", "Mario", {text, "end"}, names);
            ASSERT_EQ(lines.size(), 1u);
            const auto fields = SplitContactLine(lines[0]);
            // Fields 0 and 1 are the names, so the first information text is field 2.
            EXPECT_EQ(fields[2], text);
            EXPECT_EQ(fields[3], "end");
        }
    }
    // A text wrapped in an outer pair gets a second pair: "(2)" is written "((2))" and reads back
    // as "(2)". Texts without a pair go out unchanged.
    EXPECT_EQ(ContactLines("Rossi", "Mario", {"1", "(2)", "3"}, NameFields::AsTyped),
              std::vector<std::string>{"Rossi;Mario;1;((2));3"});
}

// The names followed by the numbers from..to as information fields.
std::string lineOf(const std::string& names, int from, int to)
{
    // lineOf("Rossi;Mario", 1, 3) gives "Rossi;Mario;1;2;3".
    std::string line = names;
    for (int i = from; i <= to; ++i)
        line += ";" + std::to_string(i);
    return line;
}

TEST(ContactLines, ShapesOfTheLines)
{
    // Twenty texts are one more than the 19 information fields a line takes with two name fields,
    // so they force a second line.
    std::vector<std::string> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back(std::to_string(i));
    struct Case
    {
        const char* name;
        std::string surname;
        std::string firstName;
        std::vector<std::string> infos;
        NameFields names;
        std::vector<std::string> want;
    };
    // AsTyped names go out as typed, so the reader later strips their quotes, while Exact names
    // are doubled like information texts. A ; in an AsTyped name uses up a field, leaving 18 per
    // line. A line feed is written as a blank. Even names that fill 21 fields still get one
    // information field on each line.
    const std::vector<Case> cases = {
        {"no information: one line, no ; after the names", "Rossi", "Mario", {}, NameFields::Exact, {"Rossi;Mario"}},
        {"names as typed lose their quotes to the reader",
         "\"Rossi\"",
         "(Mario)",
         {},
         NameFields::AsTyped,
         {"\"Rossi\";(Mario)"}},
        {"exact names keep them", "\"Rossi\"", "(Mario)", {}, NameFields::Exact, {"\"\"Rossi\"\";((Mario))"}},
        {"a ; divides a text, blank parts and texts give no field",
         "Rossi",
         "Mario",
         {"a; ;b;", "  ", ""},
         NameFields::Exact,
         {"Rossi;Mario;a;b"}},
        {"a line feed is written as a blank",
         "Via\nRoma",
         "Mario",
         {"Via Roma\n12", "\"x\n\""},
         NameFields::Exact,
         {"Via Roma;Mario;Via Roma 12;\"\"x \"\""}},
        {"19 information fields to a line, further ones on a line of the same names",
         "Rossi",
         "Mario",
         twenty,
         NameFields::Exact,
         {lineOf("Rossi;Mario", 1, 19), lineOf("Rossi;Mario", 20, 20)}},
        {"a ; in a name takes a field of the line",
         "Rossi;Bianchi",
         "Mario",
         twenty,
         NameFields::AsTyped,
         {lineOf("Rossi;Bianchi;Mario", 1, 18), lineOf("Rossi;Bianchi;Mario", 19, 20)}},
        {"names of 21 fields still carry one field a line",
         "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t",
         "u",
         {"1", "2"},
         NameFields::Exact,
         {lineOf("a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;u", 1, 1),
          lineOf("a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;u", 2, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContactLines(c.surname, c.firstName, c.infos, c.names), c.want);
    }
}

TEST(AppendContactLines, EndsEveryLineAndAppends)
{
    // out starts with a line of its own, to show that lines are appended after existing text
    // rather than replacing it.
    std::string out = "x\r\n";
    std::vector<std::string> texts;
    for (int i = 1; i <= 18; ++i)
        texts.push_back(std::to_string(i));
    // This text divides at its ; into "19" and "2\n0". "19" fills the first line's 19th
    // information field, and "2\n0" starts a second line with its line feed written as a blank.
    texts.push_back("19;2\n0"); // divided where a line ends
    const std::vector<std::string_view> infos(texts.begin(), texts.end());
    AppendContactLines(out, "Rossi", "Mario", infos, NameFields::Exact, "\r\n");
    // Every line, the last included, ends with the given "\r\n".
    EXPECT_EQ(out, "x\r\n" + lineOf("Rossi;Mario", 1, 19) + "\r\nRossi;Mario;2 0\r\n");
}

} // namespace
} // namespace telvox
