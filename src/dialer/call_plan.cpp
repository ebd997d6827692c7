// SPDX-License-Identifier: MIT
#include "dialer/call_plan.h"

#include "phonebook/text/text.h"

namespace telvox {

namespace {

// The dialer's port for the chosen one; nothing when none is chosen.
std::optional<TComPort> DialerPort(ModemPort port)
{
    switch (port) {
    case ModemPort::Com1:
        return dpCOM1;
    case ModemPort::Com2:
        return dpCOM2;
    case ModemPort::Com3:
        return dpCOM3;
    case ModemPort::Com4:
        return dpCOM4;
    // No port chosen gives nothing, so the dialer keeps the port it had.
    case ModemPort::None:
        break;
    }
    return std::nullopt;
}

} // namespace

CallPlan PlanCall(const QString& typed, const CallSettings& settings, const DialingRules& rules)
{
    CallPlan plan;
    plan.initString = NormaliseInitString(settings.initString);

    switch (settings.callMode) {
    case CallMode::Direct: {
        const ModemNumber number = PlanModemNumber(typed, rules);
        plan.shownNumber = number.shown;
        plan.number = number.dialled;
        plan.mode = mDirect;
        break;
    }
    case CallMode::Tapi:
        plan.number = PlanTelNumber(typed);
        plan.shownNumber = plan.number;
        plan.mode = mTapi;
        break;
    case CallMode::None:
        // With no call mode, the plan returns with dial false and no shownNumber.
        return plan;
    }
    // A number that cleans to nothing also returns with dial false, though in direct mode
    // shownNumber is still set.
    if (plan.number.isEmpty())
        return plan;

    plan.dial = true;
    plan.port = DialerPort(settings.port);
    // LineType::None dials as pulse.
    plan.dialCommand = settings.lineType == LineType::Tone ? QStringLiteral("ATDT") : QStringLiteral("ATDP");
    return plan;
}

QString NormaliseInitString(const QString& text)
{
    std::string init = AsciiUpper(Trim(text.toStdString()));
    // rfind with position 0 tests only for a prefix: "  atz " becomes "ATZ", and "&f" becomes
    // "AT&F".
    if (!init.empty() && init.rfind("AT", 0) != 0)
        init.insert(0, "AT");
    return QString::fromStdString(init);
}

} // namespace telvox
