// SPDX-License-Identifier: MIT
#include "call_plan.h"

#include "contact_text.h"
#include "text.h"

namespace telvox {

CallPlan PlanCall(const QString& typed, const CallSettings& settings)
{
    CallPlan plan;
    plan.initString = NormaliseInitString(settings.initString);

    const std::string text = typed.toStdString();
    switch (settings.callMode) {
    case CallMode::Direct:
        plan.number = QString::fromStdString(CleanDirectNumber(text));
        plan.mode = mDirect;
        break;
    case CallMode::Tapi:
        plan.number = QString::fromStdString(CleanTapiNumber(text));
        plan.mode = mTapi;
        break;
    case CallMode::None:
        return plan;
    }
    plan.shownNumber = plan.number;
    if (plan.number.isEmpty())
        return plan;

    plan.dial = true;
    plan.port = ComPortFromText(settings.portText);
    plan.dialCommand = settings.lineType == LineType::Tone ? QStringLiteral("ATDT") : QStringLiteral("ATDP");
    return plan;
}

QString NormaliseInitString(const QString& text)
{
    std::string init = AsciiUpper(Trim(text.toStdString()));
    if (!init.empty() && init.rfind("AT", 0) != 0)
        init.insert(0, "AT");
    return QString::fromStdString(init);
}

std::optional<TComPort> ComPortFromText(const QString& portText)
{
    if (portText.size() < 4)
        return std::nullopt;
    switch (portText.at(3).unicode()) {
    case '1':
        return dpCOM1;
    case '2':
        return dpCOM2;
    case '3':
        return dpCOM3;
    case '4':
        return dpCOM4;
    default:
        return std::nullopt;
    }
}

} // namespace telvox
