// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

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
    // when nothing came (or the line is gone).
    virtual QByteArray read() = 0;
};

// Opens the ports "COM1".."COM4" (index 0..3).
class SerialPorts
{
public:
    virtual ~SerialPorts() = default;

    // Null when the port cannot be opened (missing, not a terminal, or held
    // by someone else).
    virtual std::unique_ptr<SerialConnection> open(int comIndex) = 0;
};

} // namespace telvox
