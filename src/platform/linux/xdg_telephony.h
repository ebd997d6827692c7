// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/telephony.h"

namespace telvox {

// Hands a number to the desktop's tel: handler through xdg-utils: asks
// xdg-mime whether a handler is registered, then starts xdg-open detached with
// "tel:" + number as its one argument (no shell, no URL parsing, so a "#" or a
// blank in the number stays as it is).
class XdgTelephony : public Telephony
{
public:
    // 0 handed over; -2 no handler registered, the handler is Telvox
    // itself, or xdg-open cannot be started; -4 an empty number or one longer
    // than 80 characters.
    int requestMakeCall(const QString& destination) override;

    static constexpr qsizetype kMaxAddressLength = 80;
    // The name of Telvox's own desktop entry, as xdg-mime reports a handler.
    static constexpr const char* kOwnDesktopEntry = "telvox.desktop";
};

} // namespace telvox
