// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

namespace telvox {

// Closes a file descriptor when it goes out of scope; a negative one is none.
class FdCloser
{
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace telvox
