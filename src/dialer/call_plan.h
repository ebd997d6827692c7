// SPDX-License-Identifier: MIT
#pragma once

#include "dialer/call_settings.h"
#include "dialer/dialerPlus.h"
#include "dialer/dialing_rules.h"

#include <QString>

#include <optional>

namespace telvox {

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
// In direct mode the dialling rules decide how an international number and
// an outside line are dialled; a tel: hand-off keeps the "+".
CallPlan PlanCall(const QString& typed, const CallSettings& settings, const DialingRules& rules = {});

// The modem initialisation string as the call sends it: trimmed (bytes 0..32),
// ASCII upper case, and "AT" in front unless empty or already there.
QString NormaliseInitString(const QString& text);

} // namespace telvox
