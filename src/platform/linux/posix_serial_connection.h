// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/serial_port.h"
#include "platform/linux/uucp_lock.h"

#include <chrono>

#include <termios.h>

namespace telvox {

// One terminal port opened and held by PosixSerialPorts. Owns the
// descriptor. The destructor lets the modem finish before the port is given
// back: it drains the output (within the drain timeout), waits for the
// modem's final result code to the last command (within the answer timeout),
// then restores the line settings found at open, gives up the exclusive hold,
// closes, and last removes its UUCP lock file. Restoring earlier would switch echo back on while the modem is
// still answering, and the modem would read its own answer as a command.
class PosixSerialConnection : public SerialConnection
{
public:
    PosixSerialConnection(int fd, const termios& previous, bool exclusive, std::chrono::milliseconds drainTimeout,
                          std::chrono::milliseconds answerTimeout, UucpLock lock = {});
    ~PosixSerialConnection() override;
    PosixSerialConnection(const PosixSerialConnection&) = delete;
    PosixSerialConnection& operator=(const PosixSerialConnection&) = delete;

    bool write(const QByteArray& data, QDeadlineTimer deadline) override;
    QByteArray read() override;

private:
    enum class LastWrite { None, Succeeded, Failed };

    bool drain();
    void awaitAnswer();

    int m_fd;
    termios m_previous;
    bool m_exclusive; // TIOCEXCL set by us, to be cleared at close
    std::chrono::milliseconds m_drainTimeout;
    std::chrono::milliseconds m_answerTimeout;
    LastWrite m_lastWrite = LastWrite::None;
    bool m_answerTaken = false; // read() since the last write
    // Destroyed after the destructor's body: the lock file goes only once
    // the port is closed.
    UucpLock m_lock;
};

} // namespace telvox
