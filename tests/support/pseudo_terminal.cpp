// SPDX-License-Identifier: MIT
#include "pseudo_terminal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace telvox::test {

namespace {
// Reads what is there now, waiting at most `waitMs` for the first byte.
QByteArray readSome(int fd, int waitMs)
{
    QByteArray out;
    pollfd p{fd, POLLIN, 0};
    // A waitMs of 0 only checks; a timeout, a poll error, or an event other than POLLIN returns
    // nothing.
    if (::poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN))
        return out;
    char buffer[4096];
    // The master is non-blocking, so once it is drained read returns -1 with EAGAIN and the loop
    // ends instead of blocking. A return of 0 ends it as well.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: nothing more for now
    }
    return out;
}
} // namespace

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    // openpty writes the slave's path, for example a /dev/pts entry, into name.
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
        // Both descriptors stay -1, so isValid() is false, the reads return empty, and the slave
        // setters return false.
        m_master = m_slave = -1;
        return;
    }
    // O_NONBLOCK on the master is what lets readSome drain it. FD_CLOEXEC keeps these descriptors
    // out of any process a test starts, so that process never holds the pair open itself.
    m_slavePath = QString::fromLocal8Bit(name);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal()
{
    // closeMaster sets the descriptor to -1, so calling it here after a test already called it
    // closes nothing twice.
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

QByteArray PseudoTerminal::read(int atLeast, int timeoutMs)
{
    QByteArray out;
    if (m_master < 0)
        return out;
    QElapsedTimer timer;
    timer.start();
    // Each readSome gets the time still left as its wait. Example: with atLeast 4 and a timeout of
    // 3000, if 2 bytes come at 100 ms, the next wait is at most about 2900 ms. With atLeast 0 the
    // loop never runs.
    while (out.size() < atLeast) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        out += readSome(m_master, int(left));
    }
    out += readSome(m_master, 0);
    return out;
}

QByteArray PseudoTerminal::readAll(int quietMs, int timeoutMs)
{
    QByteArray out;
    if (m_master < 0)
        return out;
    QElapsedTimer timer;
    timer.start();
    // Stops at the first quietMs with no data. A wait that starts just before the deadline can run
    // up to quietMs past it.
    while (timer.elapsed() < timeoutMs) {
        const QByteArray more = readSome(m_master, quietMs);
        if (more.isEmpty())
            break;
        out += more;
    }
    return out;
}

void PseudoTerminal::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

termios PseudoTerminal::slaveTermios() const
{
    termios t{};
    // Failure is only recorded; the caller still gets the zero-filled struct.
    if (m_slave < 0 || ::tcgetattr(m_slave, &t) != 0)
        ADD_FAILURE() << "tcgetattr on the slave failed";
    return t;
}

bool PseudoTerminal::setSlaveTermios(const termios& settings)
{
    return m_slave >= 0 && ::tcsetattr(m_slave, TCSANOW, &settings) == 0;
}

bool PseudoTerminal::setSlaveSpeedAndFlow(speed_t speed, bool rtsCts)
{
    // Read, change, write back: only the speeds and CRTSCTS change, and every other flag keeps its
    // current value.
    termios t = slaveTermios();
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0)
        return false;
    if (rtsCts)
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~tcflag_t(CRTSCTS);
    return setSlaveTermios(t);
}

bool PseudoTerminal::setSlaveOutputSuspended(bool suspended)
{
    return m_slave >= 0 && ::tcflow(m_slave, suspended ? TCOOFF : TCOON) == 0;
}

bool PseudoTerminal::setSlaveExclusive(bool exclusive)
{
    return m_slave >= 0 && ::ioctl(m_slave, exclusive ? TIOCEXCL : TIOCNXCL) == 0;
}

void PseudoTerminal::mapAsCom(int comIndex) const
{
    mapComDevice(comIndex, m_slavePath);
}

void mapComDevice(int comIndex, const QString& device)
{
    // On Linux, QStandardPaths' GenericConfigLocation follows XDG_CONFIG_HOME, so a test that set
    // that variable gets its own file.
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Vardolin");
    mapComDeviceIn(QDir(folder).filePath("Telvox.conf"), comIndex, device);
}

void mapComDeviceIn(const QString& settingsFile, int comIndex, const QString& device)
{
    QDir().mkpath(QFileInfo(settingsFile).path());
    QSettings settings(settingsFile, QSettings::IniFormat);
    // The key is one-based: comIndex 0 writes COM1 in the Dispositivi group.
    settings.setValue(QStringLiteral("Dispositivi/COM%1").arg(comIndex + 1), device);
    // sync writes the file now, so a process started right after reads the mapping; status() then
    // reports any write error.
    settings.sync();
    EXPECT_EQ(settings.status(), QSettings::NoError) << "cannot map the port in " << settingsFile.toStdString();
}

bool PseudoTerminal::write(const QByteArray& data)
{
    // A partial write returns false. After closeMaster the descriptor is -1, ::write fails, and
    // this also returns false.
    return ::write(m_master, data.constData(), size_t(data.size())) == data.size();
}

} // namespace telvox::test
