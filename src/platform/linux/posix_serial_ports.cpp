// SPDX-License-Identifier: MIT
#include "platform/linux/posix_serial_ports.h"

#include "platform/api/serial_devices.h"
#include "platform/linux/device_holder.h"
#include "platform/linux/posix_serial_connection.h"
#include "platform/linux/serial_problem_text.h"
#include "platform/linux/uucp_lock.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

PosixSerialPorts::PosixSerialPorts(const SerialDeviceLookup& settings, std::chrono::milliseconds drainTimeout,
                                   std::chrono::milliseconds answerTimeout, SerialPortPlaces places)
    : m_settings(settings), m_drainTimeout(drainTimeout), m_answerTimeout(answerTimeout), m_places(std::move(places))
{}

std::unique_ptr<SerialConnection> PosixSerialPorts::open(int comIndex, SerialOpenFailure* failure)
{
    if (comIndex < 0 || comIndex > 3)
        return nullptr;
    return openDevice(m_settings.serialDevicePath(comIndex), failure);
}

std::unique_ptr<SerialConnection> PosixSerialPorts::openDevice(const QString& path, SerialOpenFailure* failure)
{
    const auto fail = [&](const QString& cause) -> std::unique_ptr<SerialConnection> {
        if (failure)
            *failure = {path, cause};
        return nullptr;
    };
    // Names the process that holds the port, where we may see it.
    const auto held = [&](const QString& device) {
        const std::optional<DeviceHolder> holder = FindDeviceHolder(m_places.procRoot, device);
        return fail(holder ? serial_problem::heldBy(holder->program, holder->pid) : serial_problem::heldByUnknown());
    };

    // Only a terminal is a port. Anything else is refused before it is even
    // opened: a file mapped as a port by mistake is never written, and a
    // FIFO or socket is never connected to.
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {};
    if (::stat(name.constData(), &info) != 0)
        return fail(serial_problem::fromErrno(errno));
    if (!S_ISCHR(info.st_mode))
        return fail(serial_problem::notATerminal());

    // The device itself, whatever link led to it: the lock file is named
    // after it, so that a program using /dev/ttyACM0 and one using its
    // /dev/serial/by-id/ name see each other's lock, and /proc shows it so.
    char resolved[PATH_MAX];
    const QString device = ::realpath(name.constData(), resolved) ? QFile::decodeName(resolved) : path;

    // Read-write, so that the modem's answer to the last command can be
    // awaited at close; without waiting for carrier (O_NONBLOCK); never
    // become the port's controlling terminal.
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // EBUSY: another program made the terminal exclusive.
        if (errno == EBUSY)
            return held(device);
        return fail(serial_problem::fromErrno(errno));
    }
    const auto refuse = [&](const QString& cause) {
        ::close(fd);
        return fail(cause);
    };

    // A character device without line settings (/dev/null, /dev/zero, ...)
    // is not a terminal either.
    termios previous{};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || ::tcgetattr(fd, &previous) != 0)
        return refuse(serial_problem::notATerminal());

    // Another program (or another Telvox) holding the port keeps it: by its
    // lock file, its flock or the exclusive flag.
    UucpLock lock = UucpLock::take(m_places.lockFolder, device);
    if (lock.result() == UucpLock::Result::Held) {
        ::close(fd);
        if (lock.holder() <= 0)
            return fail(serial_problem::heldByUnknown());
        return fail(serial_problem::heldBy(ProgramName(m_places.procRoot, lock.holder()), lock.holder()));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || heldExclusively(fd)) {
        ::close(fd);
        return held(device);
    }
    const bool exclusive = ::ioctl(fd, TIOCEXCL) == 0;
    const termios raw = rawOutput(previous);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        const int error = errno;
        if (exclusive)
            ::ioctl(fd, TIOCNXCL);
        return refuse(serial_problem::fromErrno(error));
    }
    return std::make_unique<PosixSerialConnection>(fd, previous, exclusive, m_drainTimeout, m_answerTimeout,
                                                   std::move(lock));
}

} // namespace telvox
