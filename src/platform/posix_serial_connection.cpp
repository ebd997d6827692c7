// SPDX-License-Identifier: MIT
#include "posix_serial_connection.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace telvox {

PosixSerialConnection::PosixSerialConnection(int fd, std::optional<termios> previous, bool exclusive,
                                             std::chrono::milliseconds writeTimeout,
                                             std::chrono::milliseconds drainTimeout)
    : m_fd(fd), m_previous(previous), m_exclusive(exclusive), m_writeTimeout(writeTimeout), m_drainTimeout(drainTimeout)
{}

PosixSerialConnection::~PosixSerialConnection()
{
    drain();
    if (m_previous)
        ::tcsetattr(m_fd, TCSANOW, &*m_previous);
    // The exclusive flag belongs to the terminal, not to our descriptor: it
    // would outlive us while anyone else has the device open.
    if (m_exclusive)
        ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd); // also releases the flock
}

bool PosixSerialConnection::write(const QByteArray& data)
{
    // The descriptor is non-blocking: a modem that stops taking bytes (flow
    // control, unplugged) makes the write fail after the timeout instead of
    // freezing the program.
    QDeadlineTimer deadline(m_writeTimeout);
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, next, size_t(left));
        if (n > 0) {
            next += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (deadline.hasExpired())
            return false;
        pollfd p{m_fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

void PosixSerialConnection::drain()
{
    // Wait until the driver has sent what we wrote (the hang-up command must
    // really leave), but never longer than the drain timeout: then the rest
    // is thrown away so that close() cannot hang on it.
    if (!m_previous)
        return;
    QDeadlineTimer deadline(m_drainTimeout);
    for (;;) {
        int pending = 0;
        if (::ioctl(m_fd, TIOCOUTQ, &pending) != 0 || pending <= 0)
            return;
        if (deadline.hasExpired()) {
            ::tcflush(m_fd, TCOFLUSH);
            return;
        }
        ::poll(nullptr, 0, 10);
    }
}

} // namespace telvox
