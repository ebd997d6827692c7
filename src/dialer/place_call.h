// SPDX-License-Identifier: MIT
#pragma once

#include "dialer/call_settings.h"
#include "dialer/dialing_rules.h"

#include <QString>

#include <functional>

namespace telvox {

class TDialer;

// What a call came to.
struct CallOutcome
{
    bool dialled = false; // false: nothing to dial, nothing to report
    QString status;       // the dialer's status word, when dialled
    QString number;       // the number as dialled
    bool tapi = false;    // handed to the desktop's tel: handler, not the modem

    // The call was placed and did not get through: the user is told status.
    bool failed() const;
};

// Plans the call for the typed number (PlanCall), hands the cleaned number
// to showNumber before anything is dialled, sets the dialer up from the plan
// and dials.
CallOutcome PlaceCall(TDialer& dialer, const QString& typed, const CallSettings& settings, const DialingRules& rules,
                      const std::function<void(const QString&)>& showNumber);

} // namespace telvox
