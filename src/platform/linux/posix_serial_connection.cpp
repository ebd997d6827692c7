// SPDX-License-Identifier: MIT
#include "platform/linux/posix_serial_connection.h"

#include <QByteArrayView>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace telvox {

namespace {

bool isNumericFinalCode(QByteArrayView line)
{
    // ATV0: one digit ended by CR; 2 is RING, which ends nothing.
    return line.size() == 1 && line[0] >= '0' && line[0] <= '9' && line[0] != '2';
}

// Whether a line the modem sent ends the command it answers: a final result
// code in words (ATV1, ended by CR LF) or as a number.
bool isFinalCode(QByteArrayView line)
{
    static constexpr QByteArrayView kFinal[] = {"OK",           "ERROR",     "NO CARRIER", "BUSY",       "NO DIALTONE",
                                                "NO DIAL TONE", "NO ANSWER", "DELAYED",    "BLACKLISTED"};
    return std::find(std::begin(kFinal), std::end(kFinal), line) != std::end(kFinal) || line.startsWith("CONNECT") ||
           isNumericFinalCode(line);
}

// Looks at the complete lines in `pending` and drops them; true when one of
// them is a final result code. A worded code counts only once its LF is
// there too, so that no part of the answer arrives after the wait.
bool takeLinesUntilFinal(QByteArray& pending)
{
    qsizetype sinceAny = 0; // after the last CR or LF
    qsizetype sinceLf = 0;  // after the last LF
    for (qsizetype i = 0; i < pending.size(); ++i) {
        if (pending[i] == '\r') {
            if (isNumericFinalCode(QByteArrayView(pending).sliced(sinceAny, i - sinceAny)))
                return true;
            sinceAny = i + 1;
        } else if (pending[i] == '\n') {
            if (isFinalCode(QByteArrayView(pending).sliced(sinceLf, i - sinceLf).trimmed()))
                return true;
            sinceAny = sinceLf = i + 1;
        }
    }
    pending.remove(0, sinceLf);
    return false;
}

} // namespace

PosixSerialConnection::PosixSerialConnection(int fd, const termios& previous, bool exclusive,
                                             std::chrono::milliseconds drainTimeout,
                                             std::chrono::milliseconds answerTimeout, UucpLock lock)
    : m_fd(fd), m_previous(previous), m_exclusive(exclusive), m_drainTimeout(drainTimeout),
      m_answerTimeout(answerTimeout), m_lock(std::move(lock))
{}

PosixSerialConnection::~PosixSerialConnection()
{
    switch (m_lastWrite) {
    case LastWrite::Succeeded:
        // A caller that read after its last write has taken the answer on
        // itself; otherwise wait for it here.
        if (drain() && !m_answerTaken)
            awaitAnswer();
        break;
    case LastWrite::Failed:
        // What is still queued cannot go out in time: it must not reach the
        // modem later as half a command either.
        ::tcflush(m_fd, TCOFLUSH);
        break;
    case LastWrite::None:
        break;
    }
    // The modem's answers are not left behind for the port's next user.
    ::tcflush(m_fd, TCIFLUSH);
    ::tcsetattr(m_fd, TCSANOW, &m_previous);
    // The exclusive flag belongs to the terminal, not to our descriptor: it
    // would outlive us while anyone else has the device open.
    if (m_exclusive)
        ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd); // also releases the flock
}

bool PosixSerialConnection::write(const QByteArray& data, QDeadlineTimer deadline)
{
    // Whatever the modem said so far answers earlier commands; from here on
    // the input holds the answer to this one.
    ::tcflush(m_fd, TCIFLUSH);
    m_lastWrite = LastWrite::Failed;
    m_answerTaken = false;

    // The descriptor is non-blocking: a modem that stops taking bytes (flow
    // control, unplugged) makes the write fail at the deadline instead of
    // freezing the program.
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
    m_lastWrite = LastWrite::Succeeded;
    return true;
}

QByteArray PosixSerialConnection::read()
{
    m_answerTaken = true;
    QByteArray received;
    char buffer[256];
    // Bounded, so that a line full of noise cannot keep the caller here.
    while (received.size() < qsizetype{64} * 1024) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // nothing more now (EAGAIN), the line is gone (0) or failed
    }
    return received;
}

bool PosixSerialConnection::drain()
{
    // Wait until the driver has sent what we wrote (the hang-up command must
    // really leave), but never longer than the drain timeout: then the rest
    // is thrown away so that close() cannot hang on it.
    QDeadlineTimer deadline(m_drainTimeout);
    for (;;) {
        int pending = 0;
        if (::ioctl(m_fd, TIOCOUTQ, &pending) != 0 || pending <= 0)
            return true;
        if (deadline.hasExpired()) {
            ::tcflush(m_fd, TCOFLUSH);
            return false;
        }
        ::poll(nullptr, 0, 10);
    }
}

void PosixSerialConnection::awaitAnswer()
{
    // Reads what the modem sends until its final result code to the last
    // command, the answer timeout, or a line that is gone.
    QDeadlineTimer deadline(m_answerTimeout);
    QByteArray pending;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            pending.append(buffer, n);
            if (takeLinesUntilFinal(pending))
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || deadline.hasExpired())
            return;
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || !(p.revents & POLLIN))
            return;
    }
}

} // namespace telvox
