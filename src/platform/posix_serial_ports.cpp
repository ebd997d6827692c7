// SPDX-License-Identifier: MIT
#include "posix_serial_ports.h"

#include "posix_serial_connection.h"
#include "settings_store.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvox {

namespace {

// A Linux terminal is not a plain byte pipe by default: it turns "\n" into
// "\r\n", echoes what the modem answers (which the modem then reads back as a
// command) and interprets control characters. Switch all that off: what
// cfmakeraw() clears, except the character size, parity and flow control
// bits, which stay as the port is configured.
termios rawOutput(termios t)
{
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ECHOE | ECHOK | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN);
    return t;
}

// Whether another opener has made the terminal exclusive. Opening such a
// terminal fails with EBUSY, except for a privileged process: ask, so that
// the port counts as held by someone else in that case too.
bool heldExclusively(int fd)
{
    int exclusive = 0;
    return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

} // namespace

PosixSerialPorts::PosixSerialPorts(const SettingsStore& settings, std::chrono::milliseconds drainTimeout,
                                   std::chrono::milliseconds answerTimeout)
    : m_settings(settings), m_drainTimeout(drainTimeout), m_answerTimeout(answerTimeout)
{}

std::unique_ptr<SerialConnection> PosixSerialPorts::open(int comIndex)
{
    if (comIndex < 0 || comIndex > 3)
        return nullptr;
    return openDevice(m_settings.serialDevicePath(comIndex));
}

std::unique_ptr<SerialConnection> PosixSerialPorts::openDevice(const QString& path)
{
    // Only a terminal is a port. Anything else is refused before it is even
    // opened: a file mapped as a port by mistake is never written, and a
    // FIFO or socket is never connected to.
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {};
    if (::stat(name.constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return nullptr;

    // Read-write, so that the modem's answer to the last command can be
    // awaited at close; without waiting for carrier (O_NONBLOCK); never
    // become the port's controlling terminal.
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const auto refuse = [fd]() -> std::unique_ptr<SerialConnection> {
        ::close(fd);
        return nullptr;
    };

    // A character device without line settings (/dev/null, /dev/zero, ...)
    // is not a terminal either.
    termios previous{};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || ::tcgetattr(fd, &previous) != 0)
        return refuse();

    // Another program (or another Telvox) holding the port keeps it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || heldExclusively(fd))
        return refuse();
    const bool exclusive = ::ioctl(fd, TIOCEXCL) == 0;
    const termios raw = rawOutput(previous);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        if (exclusive)
            ::ioctl(fd, TIOCNXCL);
        return refuse();
    }
    return std::make_unique<PosixSerialConnection>(fd, previous, exclusive, m_drainTimeout, m_answerTimeout);
}

} // namespace telvox
