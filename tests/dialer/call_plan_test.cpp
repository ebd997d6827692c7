// SPDX-License-Identifier: MIT
#include "call_plan.h"

#include <gtest/gtest.h>

namespace telvox {
namespace {

TEST(PlanCall, CleansTheNumberAndPicksTheDialCommandPerMode)
{
    const auto direct = [](LineType line, const char* port = "COM1:") {
        return CallSettings{port, line, CallMode::Direct, " atz "};
    };
    const auto tapi = [] { return CallSettings{"COM2:", LineType::Tone, CallMode::Tapi, ""}; };
    const CallSettings none{"COM1:", LineType::Tone, CallMode::None, "&f"};
    struct Case
    {
        const char* name;
        const char* typed;
        CallSettings settings;
        std::optional<QString> shown;
        bool dial;
        QString command;
        TMode mode;
        std::optional<TComPort> port;
    } cases[] = {
        {"direct tone", "0 12-34", direct(LineType::Tone), "01234", true, "ATDT", mDirect, dpCOM1},
        {"direct pulse on COM3", "06,123", direct(LineType::Pulse, "COM3:"), "06,123", true, "ATDP", mDirect, dpCOM3},
        {"direct, no port keeps the previous one", "5", direct(LineType::Tone, ""), "5", true, "ATDT", mDirect, {}},
        {"tapi drops commas", "1,2", tapi(), "12", true, "ATDT", mTapi, dpCOM2},
        {"no digit: field emptied, nothing dialled", "abc", direct(LineType::Tone), "", false, "", mDirect, {}},
        {"five commas in direct mode", "1,,,,,2", direct(LineType::Tone), "", false, "", mDirect, {}},
        {"five commas in tapi mode", "1,,,,,2", tapi(), "12", true, "ATDT", mTapi, dpCOM2},
        {"no call mode: field kept, nothing dialled", "0 12", none, std::nullopt, false, "", mDirect, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallPlan plan = PlanCall(c.typed, c.settings);
        EXPECT_EQ(plan.shownNumber, c.shown);
        EXPECT_EQ(plan.dial, c.dial);
        if (!c.dial)
            continue;
        EXPECT_EQ(plan.number, *c.shown);
        EXPECT_EQ(plan.dialCommand, c.command);
        EXPECT_EQ(plan.mode, c.mode);
        EXPECT_EQ(plan.port, c.port);
    }
}

TEST(PlanCall, NormalisesTheInitialisationStringEvenWhenNothingIsDialled)
{
    EXPECT_EQ(PlanCall("abc", {"COM1:", LineType::Tone, CallMode::Direct, " atz "}).initString, "ATZ");
    EXPECT_EQ(PlanCall("12", {"COM1:", LineType::Tone, CallMode::None, "&f"}).initString, "AT&F");
}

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
