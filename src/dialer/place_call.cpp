// SPDX-License-Identifier: MIT
#include "dialer/place_call.h"

#include "dialer/call_plan.h"
#include "dialer/dialerPlus.h"

namespace telvox {

// Only a placed call can fail; any status but the two success words counts as failure.
bool CallOutcome::failed() const
{
    return dialled && status != QLatin1String("OK") && status != QLatin1String("TapiConnected");
}

// The init string is set and the planned number shown even when the plan dials nothing.
CallOutcome PlaceCall(TDialer& dialer, const QString& typed, const CallSettings& settings, const DialingRules& rules,
                      const std::function<void(const QString&)>& showNumber)
{
    const CallPlan plan = PlanCall(typed, settings, rules);
    dialer.InitString = plan.initString;
    if (plan.shownNumber && showNumber)
        showNumber(*plan.shownNumber);
    if (!plan.dial)
        return {};

    // The dialer leaves its status in the same text that named the dial command.
    CallOutcome outcome{true, plan.dialCommand, plan.number, plan.mode == mTapi};
    // Language is always Italian; the port is changed only when the plan names one, otherwise the
    // dialer keeps its earlier port.
    dialer.Language = dlItalian;
    if (plan.port)
        dialer.ComPort = *plan.port;
    dialer.DialCommand = plan.dialCommand;
    dialer.Mode = plan.mode;
    dialer.NumberToDial = plan.number;
    dialer.Dial(outcome.status);
    return outcome;
}

} // namespace telvox
