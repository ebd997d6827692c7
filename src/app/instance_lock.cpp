// SPDX-License-Identifier: MIT
#include "app/instance_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvox {

namespace {

bool isOwnRegularFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

InstanceLock::InstanceLock(std::string path) : m_path(std::move(path)) {}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the flock
}

bool InstanceLock::tryLock(int timeoutMs)
{
    if (m_fd >= 0)
        return true;
    // Look before opening: opening a device can have effects of its own.
    struct stat st = {};
    if (::lstat(m_path.c_str(), &st) == 0 && !isOwnRegularFile(st))
        return false;
    // Without following a link or waiting on a FIFO; checked again on what
    // was really opened, in case the name changed in between.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::fstat(fd, &st) != 0 || !isOwnRegularFile(st)) {
        ::close(fd);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
    return false;
}

} // namespace telvox
