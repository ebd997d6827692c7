// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace telvox {

// One call placed, as the call history keeps it.
struct CallRecord
{
    QDateTime when;  // local time, to the second
    QString dialled; // the number as dialled
    QString typed;   // the number as the user gave it
    QString name;    // the contacts whose information holds the number, if any
    QString mode;    // "Diretta" or "TAPI"
    QString outcome; // the status word ("OK", "BUSY", "TapiConnected", …)

    bool operator==(const CallRecord&) const = default;
};

// The call as one line of chiamate.csv, ended by CR LF: time
// (yyyy-MM-ddTHH:mm:ss), dialled, typed, name, mode, outcome, separated by
// ";". A field holding ";", a quote or a line break is quoted, its quotes
// doubled; line breaks become blanks.
QByteArray CallRecordLine(const CallRecord& record);

// A line read back (without its line end); nothing when it is not a whole
// record, as the half-written last line of a process killed while appending.
std::optional<CallRecord> ParseCallRecordLine(QByteArrayView line);

} // namespace telvox
