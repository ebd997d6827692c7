// SPDX-License-Identifier: MIT
#pragma once

#include "serial_port.h"

#include <chrono>
#include <optional>

#include <termios.h>

namespace telvox {

// One port opened and held by PosixSerialPorts. Owns the descriptor: the
// destructor drains the output (within the drain timeout), restores the line
// settings found at open, gives up the exclusive hold and closes.
class PosixSerialConnection : public SerialConnection
{
public:
    PosixSerialConnection(int fd, std::optional<termios> previous, bool exclusive,
                          std::chrono::milliseconds writeTimeout, std::chrono::milliseconds drainTimeout);
    ~PosixSerialConnection() override;
    PosixSerialConnection(const PosixSerialConnection&) = delete;
    PosixSerialConnection& operator=(const PosixSerialConnection&) = delete;

    bool write(const QByteArray& data) override;

private:
    void drain();

    int m_fd;
    std::optional<termios> m_previous; // none when the device is not a terminal
    bool m_exclusive;                  // TIOCEXCL set by us, to be cleared at close
    std::chrono::milliseconds m_writeTimeout;
    std::chrono::milliseconds m_drainTimeout;
};

} // namespace telvox
