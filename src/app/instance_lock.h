// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace telvox {

// The lock that lets one start at a time take the instance socket: an flock
// on a regular file of this user's own. The lock dies with its process, so a
// Telvox that crashed leaves nothing to clear, and the file's content is
// never read. The file stays in place after use: removing it would let two
// starts lock two different files of the same name.
class InstanceLock
{
public:
    explicit InstanceLock(std::string path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Waits up to timeoutMs while another process holds the lock. False at
    // once when the path is not a regular file of this user (a link, FIFO,
    // folder or device): such a file is never opened for reading or writing
    // and never waited on.
    bool tryLock(int timeoutMs);

private:
    std::string m_path;
    int m_fd = -1;
};

} // namespace telvox
