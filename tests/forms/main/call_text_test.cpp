// SPDX-License-Identifier: MIT
#include "call_text.h"

#include <gtest/gtest.h>

namespace telvox {
namespace {

// Checks two text helpers case by case. NormaliseInitString trims blanks, upper-cases only ASCII
// letters and puts AT in front when the result lacks it, so "z" gives "ATZ" and "àtz" gives
// "ATàTZ". An empty or all-blank input stays empty. ComPortFromText maps a port name by its fourth
// character, giving nullopt for "COM5" or a shorter string.
TEST(NormaliseInitString, TrimsUpperCasesAndAddsAt)
{
    struct Case
    {
        const char* input;
        const char* want;
    } cases[] = {
        {" atz ", "ATZ"}, {"z", "ATZ"}, {"&f", "AT&F"},       {"ATZ", "ATZ"},   {"at&f", "AT&F"}, {"a/", "ATA/"},
        {"", ""},         {" \t ", ""}, {"\tatz\r\n", "ATZ"}, {"àtz", "ATàTZ"}, // only ASCII letters change case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(NormaliseInitString(QString::fromUtf8(c.input)).toStdString(), c.want);
    }
}

TEST(ComPortFromText, TakesTheFourthCharacter)
{
    EXPECT_EQ(ComPortFromText("COM1:"), dpCOM1);
    EXPECT_EQ(ComPortFromText("COM3:"), dpCOM3);
    EXPECT_EQ(ComPortFromText("COM4"), dpCOM4);
    EXPECT_EQ(ComPortFromText("COM5:"), std::nullopt);
    EXPECT_EQ(ComPortFromText("COM"), std::nullopt);
    EXPECT_EQ(ComPortFromText(""), std::nullopt);
}

} // namespace
} // namespace telvox
