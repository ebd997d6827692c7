// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/serial_port.h"

#include <QString>

#include <chrono>

namespace telvox {

class SerialDeviceLookup;

// Where the serial ports look outside themselves.
struct SerialPortPlaces
{
    // The UUCP lock files (LCK..ttyACM0) that serial programs share.
    QString lockFolder = QStringLiteral("/run/lock");
    // The processes' open files, to name the program holding a busy port.
    QString procRoot = QStringLiteral("/proc");
};

// The serial ports COM1..COM4 as POSIX terminal devices, named at every open
// by the settings store's serialDevicePath(). Only a terminal device counts
// as a port (a regular file, FIFO, socket or /dev/null is refused unopened or
// unwritten). A port is opened read-write without waiting for carrier and
// held exclusively, the ways other serial programs hold one: the UUCP lock
// file, TIOCEXCL and a flock. A port that cannot be opened says why, naming
// the program that holds it where it can be found. Its speed, character size, parity
// and flow control are never touched; only output processing, echo,
// canonical input and the input translations are switched off while it is
// held, so the modem receives the bytes exactly as written and its answers
// are not echoed back to it. The previous line settings come back when the
// connection is destroyed, once the modem has answered the last command.
class PosixSerialPorts : public SerialPorts
{
public:
    // drainTimeout bounds the wait for the output to leave before close,
    // answerTimeout the wait for the modem's answer to the last command.
    explicit PosixSerialPorts(const SerialDeviceLookup& settings,
                              std::chrono::milliseconds drainTimeout = std::chrono::seconds(3),
                              std::chrono::milliseconds answerTimeout = std::chrono::seconds(1),
                              SerialPortPlaces places = {});

    std::unique_ptr<SerialConnection> open(int comIndex, SerialOpenFailure* failure = nullptr) override;

    // Opens a device by its path; null when it cannot be opened, is not a
    // terminal or is held by someone else, and then `failure` says why.
    std::unique_ptr<SerialConnection> openDevice(const QString& path, SerialOpenFailure* failure = nullptr);

private:
    const SerialDeviceLookup& m_settings;
    std::chrono::milliseconds m_drainTimeout;
    std::chrono::milliseconds m_answerTimeout;
    SerialPortPlaces m_places;
};

} // namespace telvox
