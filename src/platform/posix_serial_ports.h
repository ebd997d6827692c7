// SPDX-License-Identifier: MIT
#pragma once

#include "serial_port.h"

#include <QString>

#include <chrono>

namespace telvox {

// The serial ports COM1..COM4 as POSIX terminal devices, named by
// SettingsStore::serialDevicePath(). A port is opened write-only without
// waiting for carrier and held exclusively (TIOCEXCL and a flock). Its speed,
// character size, parity and flow control are never touched; only output
// processing, echo, canonical input and the input translations are switched
// off while it is held, so the modem receives the bytes exactly as written.
// The previous line settings come back when the connection is destroyed.
class PosixSerialPorts : public SerialPorts
{
public:
    // writeTimeout bounds every write, drainTimeout the wait for the output to
    // leave before close.
    explicit PosixSerialPorts(std::chrono::milliseconds writeTimeout = std::chrono::seconds(5),
                              std::chrono::milliseconds drainTimeout = std::chrono::seconds(3));

    std::unique_ptr<SerialConnection> open(int comIndex) override;

    // Opens a device by its path; null when it cannot be opened or is held
    // by someone else.
    std::unique_ptr<SerialConnection> openDevice(const QString& path);

private:
    std::chrono::milliseconds m_writeTimeout;
    std::chrono::milliseconds m_drainTimeout;
};

} // namespace telvox
