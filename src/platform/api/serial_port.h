// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <memory>

namespace telvox {

// One open serial port, held exclusively until it is destroyed.
class SerialConnection
{
public:
    virtual ~SerialConnection() = default;

    // Writes all of data before the deadline; false when that failed. Several
    // writes may share one deadline.
    virtual bool write(const QByteArray& data, QDeadlineTimer deadline) = 0;

    // What the modem has sent since the last write, without waiting; empty
    // when nothing came (or the line is gone). Once the caller reads after a
    // write, the modem's answer to it is the caller's to wait for: closing
    // the port no longer waits for it.
    virtual QByteArray read() = 0;
};

// Why a port could not be opened, in words for the user: the device tried
// and one Italian line with the cause and, where there is one, the remedy
// ("permesso negato: aggiungere l'utente al gruppo dialout"). Either may be
// empty when nothing more is known.
struct SerialOpenFailure
{
    QString device;
    QString cause;
};

// Opens the ports "COM1".."COM4" (index 0..3).
class SerialPorts
{
public:
    virtual ~SerialPorts() = default;

    // Null when the port cannot be opened (missing, not a terminal, or held
    // by someone else); then `failure`, when given, says why.
    virtual std::unique_ptr<SerialConnection> open(int comIndex, SerialOpenFailure* failure = nullptr) = 0;
};

} // namespace telvox
