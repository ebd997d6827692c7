// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace telvox {

// A final result code a modem ends a command with, in words (ATV1) or as a
// number (ATV0).
enum class ModemResult {
    Ok,         // "OK", 0
    Connect,    // "CONNECT …", 1, 5, 9 and above
    NoCarrier,  // "NO CARRIER", 3
    Error,      // "ERROR", 4; also "DELAYED" and "BLACKLISTED": the modem refuses to dial
    NoDialtone, // "NO DIALTONE", "NO DIAL TONE", 6
    Busy,       // "BUSY", 7
    NoAnswer,   // "NO ANSWER", 8
};

// Whether a result ends a call before anybody could answer it.
bool IsCallFailure(ModemResult result);

// Collects what a modem sends and finds the final result codes in it. Lines
// end in CR or LF; echoed commands, "RING" (2) and blank lines are not
// results.
class ModemAnswer
{
public:
    // Takes more bytes; returns the first final result code among the lines
    // completed so far (and drops the lines up to it), or nothing.
    std::optional<ModemResult> take(QByteArrayView bytes);

private:
    QByteArray m_pending; // the start of a line not yet ended
};

} // namespace telvox
