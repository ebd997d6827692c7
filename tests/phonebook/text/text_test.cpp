// SPDX-License-Identifier: MIT
#include "phonebook/text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox {
namespace {

// Only the letters A to Z and a to z fold. Punctuation whose ASCII codes differ from a letter's by
// 32, such as '@' and '`' or '[' and '{', must still compare exactly, and so must every byte above
// 127.
TEST(ContainsIgnoringAsciiCase, OnlyAsciiLettersFold)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string needle;
        bool want;
    };
    // The last two cases use texts longer than one eight-byte run. In "cut by the end" the needle
    // starts matching at the final R but would need one more byte than the text holds, so it must
    // be reported missing.
    const std::vector<Case> cases = {
        {"same case", "Rossi Mario", "Mario", true},
        {"other case", "Rossi Mario", "mARIO", true},
        {"whole text", "Via", "vIA", true},
        {"needle longer than text", "Via", "Vias", false},
        {"empty needle", "Via", "", true},
        {"empty text", "", "a", false},
        {"at sign is not a back quote", "a`b", "@b", false},
        {"bracket is not a brace", "a{b", "[b", false},
        {"digits compare exactly", "06 1234", "1234", true},
        {"accented capital is not its small letter", "\xC3\x89lodie", "\xC3\xA9lodie", false},
        {"accented letters as typed", "\xC3\x89LODIE", "\xC3\x89lodie", true},
        {"letter is no byte above 127", "\xC1\xE1", "a", false},
        {"first byte found, rest not", "Rossa Rossb Rossc", "rossi", false},
        {"last possible place", "xxxxxxxxxxxxxxxxxxxxxxxxR", "r", true},
        {"cut by the end", "xxxxxxxxxxxxxxxxxxxxxxxxRo", "ros", false},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case name to any failure inside the loop, so a failing row can be
        // identified.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContainsIgnoringAsciiCase(c.text, c.needle), c.want);
    }
}

// The text is read eight bytes at a time, then byte by byte: the needle is
// found at every place, in every run and across the runs' edges.
TEST(ContainsIgnoringAsciiCase, FoundAtEveryPlace)
{
    // Lengths 2 to 26 give texts shorter than one run, exactly one run, and several runs with a
    // tail. For example, length 9 with at 7 puts 'Z' at the end of the first run and 'q' in the
    // byte-by-byte tail.
    for (size_t length = 2; length <= 26; ++length) {
        for (size_t at = 0; at + 2 <= length; ++at) {
            std::string text(length, '.');
            text[at] = 'Z';
            text[at + 1] = 'q';
            SCOPED_TRACE(text);
            EXPECT_TRUE(ContainsIgnoringAsciiCase(text, "zQ"));
            // This needle is "zQ" followed by as many dots as the text has bytes from 'Z' onwards.
            // It matches the rest of the text and then needs two dots more than exist. For
            // example, text ".Zq.." against "zQ....".
            EXPECT_FALSE(ContainsIgnoringAsciiCase(text, "zQ." + std::string(length - at - 1, '.')));
        }
    }
}

TEST(TextHelpers, TrimAndCompare)
{
    EXPECT_EQ(TrimmedView(" \t Rossi \r\n"), "Rossi");
    // Byte 1 lies in 0..32, so it counts as a blank and the whole text trims to empty.
    EXPECT_EQ(TrimmedView(" \x01 "), "");
    EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x"); // only bytes 0..32 are blanks
    EXPECT_TRUE(EqualIgnoringAsciiCase("ROSSI", "rossi"));
    EXPECT_FALSE(EqualIgnoringAsciiCase("Rossi", "Ross"));
    // These two sequences differ only in a byte above 127, which is never folded.
    EXPECT_FALSE(EqualIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));
}

} // namespace
} // namespace telvox
