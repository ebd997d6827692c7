// SPDX-License-Identifier: MIT
#include "dialer/call_plan.h"

#include <gtest/gtest.h>

namespace telvox {
namespace {

// Each case feeds typed text and settings to PlanCall and states the plan it must give. For
// example, "0 12-34" in direct mode loses its space and dash and becomes "01234". Direct mode
// keeps commas ("06,123") but TAPI drops them ("1,2" becomes "12").
TEST(PlanCall, CleansTheNumberAndPicksTheDialCommandPerMode)
{
    // Direct-mode settings on COM1 by default. The init string is padded and lower case so that
    // every case also goes through its normalisation.
    const auto direct = [](LineType line, ModemPort port = ModemPort::Com1) {
        return CallSettings{port, line, CallMode::Direct, " atz "};
    };
    // TAPI settings on COM2 with an empty init string.
    const auto tapi = [] { return CallSettings{ModemPort::Com2, LineType::Tone, CallMode::Tapi, ""}; };
    // No call mode at all. PlanCall must then leave the number field alone and dial nothing.
    const CallSettings none{ModemPort::Com1, LineType::Tone, CallMode::None, "&f"};
    struct Case
    {
        const char* name;
        const char* typed;
        CallSettings settings;
        // std::nullopt means the field is left as typed. An empty string means the field is
        // emptied.
        std::optional<QString> shown;
        bool dial;
        QString command;
        TMode mode;
        // An empty optional means the plan sets no port, so the dialer keeps the one it had.
        std::optional<TComPort> port;
    } cases[] = {
        {"direct tone", "0 12-34", direct(LineType::Tone), "01234", true, "ATDT", mDirect, dpCOM1},
        {"direct pulse on COM3", "06,123", direct(LineType::Pulse, ModemPort::Com3), "06,123", true, "ATDP", mDirect,
         dpCOM3},
        {"direct on COM4", "7", direct(LineType::Tone, ModemPort::Com4), "7", true, "ATDT", mDirect, dpCOM4},
        {"no line type dials as pulse", "7", direct(LineType::None), "7", true, "ATDP", mDirect, dpCOM1},
        {"direct, no port keeps the previous one",
         "5",
         direct(LineType::Tone, ModemPort::None),
         "5",
         true,
         "ATDT",
         mDirect,
         {}},
        {"tapi drops commas", "1,2", tapi(), "12", true, "ATDT", mTapi, dpCOM2},
        {"no digit: field emptied, nothing dialled", "abc", direct(LineType::Tone), "", false, "", mDirect, {}},
        {"five commas in direct mode", "1,,,,,2", direct(LineType::Tone), "", false, "", mDirect, {}},
        {"five commas in tapi mode", "1,,,,,2", tapi(), "12", true, "ATDT", mTapi, dpCOM2},
        {"no call mode: field kept, nothing dialled", "0 12", none, std::nullopt, false, "", mDirect, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PlanCall is a pure function of the typed text and the settings, so each case starts from
        // nothing.
        const CallPlan plan = PlanCall(c.typed, c.settings);
        EXPECT_EQ(plan.shownNumber, c.shown);
        EXPECT_EQ(plan.dial, c.dial);
        // A plan that does not dial is checked only for the shown text and the flag. Its number,
        // command, mode and port are not compared.
        if (!c.dial)
            continue;
        // The number dialled is the text shown back. Every dialling case has a value, so the
        // dereference is only reached when one is present.
        EXPECT_EQ(plan.number, *c.shown);
        EXPECT_EQ(plan.dialCommand, c.command);
        EXPECT_EQ(plan.mode, c.mode);
        EXPECT_EQ(plan.port, c.port);
    }
}

// "abc" holds no digit and CallMode::None dials nothing, yet both plans still carry the normalised
// init string.
TEST(PlanCall, NormalisesTheInitialisationStringEvenWhenNothingIsDialled)
{
    EXPECT_EQ(PlanCall("abc", {ModemPort::Com1, LineType::Tone, CallMode::Direct, " atz "}).initString, "ATZ");
    EXPECT_EQ(PlanCall("12", {ModemPort::Com1, LineType::Tone, CallMode::None, "&f"}).initString, "AT&F");
}

// Leading and trailing blanks, tabs and CR/LF are trimmed, and ASCII letters are upper-cased. "AT"
// is prepended unless the text already starts with it, so "a/" becomes "ATA/". Blank input stays
// empty instead of becoming a bare "AT".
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
        // fromUtf8 makes "à" one character. toStdString turns it back into UTF-8 for comparison
        // with the literal.
        EXPECT_EQ(NormaliseInitString(QString::fromUtf8(c.input)).toStdString(), c.want);
    }
}

// Each choice and its index, both ways; indices out of range read as no
// choice or as the last one.
TEST(CallSettingsChoices, MapToTheirIndicesAndBack)
{
    // Ports have four choices and line types and modes have two. So index 4 reads as no port (back
    // to -1), while indices 2 to 4 read as Pulse and Tapi, which map back to 1.
    struct Case
    {
        int index;
        ModemPort port;
        LineType line;
        CallMode mode;
        int portBack; // the index the choice read from `index` gives again
        int lineBack;
        int modeBack;
    } cases[] = {
        {-5, ModemPort::None, LineType::None, CallMode::None, -1, -1, -1},
        {-1, ModemPort::None, LineType::None, CallMode::None, -1, -1, -1},
        {0, ModemPort::Com1, LineType::Tone, CallMode::Direct, 0, 0, 0},
        {1, ModemPort::Com2, LineType::Pulse, CallMode::Tapi, 1, 1, 1},
        {2, ModemPort::Com3, LineType::Pulse, CallMode::Tapi, 2, 1, 1},
        {3, ModemPort::Com4, LineType::Pulse, CallMode::Tapi, 3, 1, 1},
        {4, ModemPort::None, LineType::Pulse, CallMode::Tapi, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ModemPortAt(c.index), c.port);
        EXPECT_EQ(LineTypeAt(c.index), c.line);
        EXPECT_EQ(CallModeAt(c.index), c.mode);
        EXPECT_EQ(ChoiceIndex(c.port), c.portBack);
        EXPECT_EQ(ChoiceIndex(c.line), c.lineBack);
        EXPECT_EQ(ChoiceIndex(c.mode), c.modeBack);
    }
}

} // namespace
} // namespace telvox
