// SPDX-License-Identifier: MIT
#include "platform/linux/uucp_lock.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace telvox {

namespace {

// The process id in a lock file: 0 when the file is there but holds none
// (empty, or not the HDB text), -1 when there is no file.
pid_t readHolder(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? -1 : 0;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(text, n).trimmed().toLongLong(&ok);
    return ok && pid > 0 && pid < (qint64(1) << 31) ? pid_t(pid) : 0;
}

// A process we may not signal still exists.
bool isAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Writes our process id into a new file of its own name in the lock folder;
// the lock file is then made from it in one step (link), so nobody ever
// reads a half-written lock.
QByteArray writeOwnFile(const QByteArray& folder)
{
    static std::atomic<int> serial{0};
    QByteArray name = folder + "/LTMP." + QByteArray::number(qint64(::getpid())) + '.' + QByteArray::number(serial++);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return {};
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10ld\n", long(::getpid()));
    const bool written = ::write(fd, text, size_t(length)) == length;
    // The file's mode must not depend on the umask: other users' programs read it.
    ::fchmod(fd, 0644);
    if (::close(fd) != 0 || !written) {
        ::unlink(name.constData());
        return {};
    }
    return name;
}

} // namespace

UucpLock::~UucpLock()
{
    release();
}

UucpLock::UucpLock(UucpLock&& other) noexcept
    : m_result(other.m_result), m_holder(other.m_holder), m_path(std::exchange(other.m_path, QString()))
{}

UucpLock& UucpLock::operator=(UucpLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_result = other.m_result;
        m_holder = other.m_holder;
        m_path = std::exchange(other.m_path, QString());
    }
    return *this;
}

QString UucpLock::fileName(const QString& device)
{
    return QStringLiteral("LCK..") + device.section(QLatin1Char('/'), -1);
}

UucpLock UucpLock::take(const QString& lockFolder, const QString& device)
{
    UucpLock lock;
    const QByteArray folder = QFile::encodeName(lockFolder);
    const QByteArray path = QFile::encodeName(lockFolder + QLatin1Char('/') + fileName(device));
    // A few rounds: another program may take or drop the lock between our
    // look and our link.
    for (int round = 0; round < 3; ++round) {
        const pid_t holder = readHolder(path);
        if (holder > 0 && isAlive(holder)) {
            lock.m_result = Result::Held;
            lock.m_holder = holder;
            return lock;
        }
        // Stale: its process is gone, or it holds no process id. One we may
        // not remove is no lock of ours either: go on without one.
        if (holder >= 0 && ::unlink(path.constData()) != 0 && errno != ENOENT)
            return lock;

        // Without a usable lock folder (missing, read-only, or an ordinary
        // user outside the group that may write it) the port is still
        // taken, with flock and the exclusive flag alone: refusing it would
        // punish the user for the system's setup.
        const QByteArray own = writeOwnFile(folder);
        if (own.isEmpty())
            return lock;
        const bool linked = ::link(own.constData(), path.constData()) == 0;
        const int error = errno;
        ::unlink(own.constData());
        if (linked) {
            lock.m_result = Result::Taken;
            lock.m_path = QFile::decodeName(path);
            return lock;
        }
        if (error != EEXIST)
            return lock;
    }
    // Still contended after all rounds: whoever is in it now holds it.
    const pid_t holder = readHolder(path);
    lock.m_result = Result::Held;
    lock.m_holder = holder > 0 ? holder : 0;
    return lock;
}

void UucpLock::release()
{
    if (m_path.isEmpty())
        return;
    // Only our own lock is removed: never one another program has put there
    // after removing ours as stale.
    const QByteArray path = QFile::encodeName(m_path);
    if (readHolder(path) == ::getpid())
        ::unlink(path.constData());
    m_path.clear();
}

} // namespace telvox
