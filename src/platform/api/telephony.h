// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace telvox {

// Hands a number to the desktop's telephony handler.
class Telephony
{
public:
    virtual ~Telephony() = default;

    // Result codes: 0 handed over, -2 no handler (or it cannot be started),
    // -3 queue full, -4 invalid address; other codes are possible.
    virtual int requestMakeCall(const QString& destination) = 0;
};

} // namespace telvox
