// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace telvox {

// The port the modem is connected to, or none (a stored value out of range).
enum class ModemPort { None, Com1, Com2, Com3, Com4 };

// How the modem dials: tone ("ATDT") or pulse ("ATDP"), or neither selected
// (then a call dials as pulse).
enum class LineType { None, Tone, Pulse };

// Through the modem on the serial port, through the desktop's tel: handler,
// or neither selected: then nothing is dialled.
enum class CallMode { None, Direct, Tapi };

// The user's call settings: what the settings dialog shows, what the
// settings file keeps and what every call reads.
struct CallSettings
{
    ModemPort port = ModemPort::Com1;
    LineType lineType = LineType::Tone;
    CallMode callMode = CallMode::Direct;
    QString initString; // the modem initialisation string, as typed

    bool operator==(const CallSettings&) const = default;
};

// Each choice as its position among the settings dialog's choices, the number
// the settings file keeps: port 0..3 for COM1..COM4, line type 0 tone and
// 1 pulse, call mode 0 direct and 1 the tel: handler; -1 for none.
int ChoiceIndex(ModemPort port);
int ChoiceIndex(LineType lineType);
int ChoiceIndex(CallMode callMode);

// The other way. A port outside 0..3 is none; a line type or call mode below
// 0 is none and one past the last choice is the last choice.
ModemPort ModemPortAt(int index);
LineType LineTypeAt(int index);
CallMode CallModeAt(int index);

} // namespace telvox
