// SPDX-License-Identifier: MIT
// A call from the typed number to the dialer's status word.
#include "dialer/place_call.h"

#include "dialer/dialerPlus.h"
#include "fakes.h"
#include "scripted_prompter.h"

#include <gtest/gtest.h>

namespace telvox {
namespace {

TEST(PlaceCall, ShowsTheCleanedNumberThenDialsAndTellsWhetherTheCallFailed)
{
    // The two settings differ only in call mode. Tapi hands the number to the telephony service,
    // and None must neither show nor dial anything.
    const CallSettings tapi{ModemPort::Com1, LineType::Tone, CallMode::Tapi, ""};
    const CallSettings none{ModemPort::Com1, LineType::Tone, CallMode::None, ""};
    struct Case
    {
        const char* name;
        CallSettings settings;
        int handlerResult;
        std::optional<QString> shown;
        bool dialled;
        QString status;
        bool failed;
    };
    // handlerResult is the value that FixedTelephony returns for the request. The expected status
    // words come from the dialer's mapping: 0 maps to TapiConnected, -2 to TapiNotAvailable and -4
    // to TapiInvalidAddress.
    const Case cases[] = {
        {"handed over", tapi, 0, "061234", true, "TapiConnected", false},
        {"no handler", tapi, -2, "061234", true, "TapiNotAvailable", true},
        {"refused number", tapi, -4, "061234", true, "TapiInvalidAddress", true},
        // An answer the dialer does not know leaves its status as the dial
        // command: the call counts as failed with that word.
        {"unknown answer", tapi, 7, "061234", true, "ATDT", true},
        {"no call mode", none, 0, std::nullopt, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedPrompter prompter;
        test::RecordingSerialPorts ports;
        test::FixedTelephony telephony(c.handlerResult);
        TDialer dialer(prompter, ports, telephony);

        std::optional<QString> shown;
        bool shownBeforeDial = false;
        // The callback records the number to show and whether telephony had no request yet when it
        // ran. This proves the cleaned "061234" is shown before it is dialled.
        const CallOutcome outcome =
            PlaceCall(dialer, "06 1234", c.settings, DialingRules{}, [&](const QString& number) {
                shown = number;
                shownBeforeDial = telephony.requests.isEmpty();
            });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(shownBeforeDial, c.shown.has_value());
        EXPECT_EQ(outcome.dialled, c.dialled);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.failed(), c.failed);
        // Tapi mode sends exactly one request with the cleaned digits and never opens a serial
        // port.
        EXPECT_EQ(telephony.requests, c.dialled ? QStringList{"061234"} : QStringList{});
        EXPECT_TRUE(ports.openedPorts.isEmpty());
    }
}

} // namespace
} // namespace telvox
