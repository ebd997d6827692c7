// SPDX-License-Identifier: MIT
#pragma once

#include "dialerPlus.h"

#include <QString>

#include <optional>

namespace telvox {

// How the modem dials: tone ("ATDT") or pulse ("ATDP").
enum class LineType { Tone, Pulse };

// Through the modem on the serial port, through the desktop's tel: handler,
// or neither (a stored value out of range): then nothing is dialled.
enum class CallMode { None, Direct, Tapi };

// The settings a call reads, as the settings dialog holds them at that moment.
struct CallSettings
{
    QString portText; // "COM1:".."COM4:", empty when none is selected
    LineType lineType = LineType::Tone;
    CallMode callMode = CallMode::Direct;
    QString initString; // as typed
};

// What a call does with a typed number and the settings.
struct CallPlan
{
    // The cleaned number to show in the number field; nothing leaves the
    // field as typed (no call mode).
    std::optional<QString> shownNumber;
    bool dial = false;            // false: nothing to dial, nothing to report
    QString initString;           // the normalised initialisation string
    std::optional<TComPort> port; // nothing keeps the dialer's previous port
    QString dialCommand;          // "ATDT" or "ATDP"
    TMode mode = mDirect;
    QString number; // the number handed to the dialer
};

// Cleans the typed number for the call mode, normalises the initialisation
// string and picks the dial command, port and mode for the dialer.
CallPlan PlanCall(const QString& typed, const CallSettings& settings);

// The modem initialisation string as the call sends it: trimmed (bytes 0..32),
// ASCII upper case, and "AT" in front unless empty or already there.
QString NormaliseInitString(const QString& text);

// The dialer port named by the fourth character of a port text ("COM3:" ->
// dpCOM3); nothing when there is no such character or it is not 1..4.
std::optional<TComPort> ComPortFromText(const QString& portText);

} // namespace telvox
