// SPDX-License-Identifier: MIT
#include "dialer/call_settings.h"

namespace telvox {

int ChoiceIndex(ModemPort port)
{
    // The enums start with None at 0, so subtracting 1 maps None to -1 and Com1 to 0.
    return static_cast<int>(port) - 1;
}

int ChoiceIndex(LineType lineType)
{
    return static_cast<int>(lineType) - 1;
}

int ChoiceIndex(CallMode callMode)
{
    return static_cast<int>(callMode) - 1;
}

ModemPort ModemPortAt(int index)
{
    // Index 0 becomes Com1, and 3 becomes Com4.
    return index >= 0 && index <= 3 ? static_cast<ModemPort>(index + 1) : ModemPort::None;
}

LineType LineTypeAt(int index)
{
    if (index < 0)
        return LineType::None;
    // Every index from 1 upward gives Pulse.
    return index == 0 ? LineType::Tone : LineType::Pulse;
}

CallMode CallModeAt(int index)
{
    if (index < 0)
        return CallMode::None;
    // Every index from 1 upward gives Tapi.
    return index == 0 ? CallMode::Direct : CallMode::Tapi;
}

} // namespace telvox
