// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <sys/types.h>

namespace telvox {

// The UUCP lock file of a serial device, LCK..<device name> in the lock
// folder (normally /run/lock), as minicom, cu and the other serial programs
// take and honour it: while one program holds a port, the file holds that
// program's process id in the HDB form (ten characters, right-aligned, and a
// line feed). Holding the lock object holds the file; it is removed when the
// object goes.
class UucpLock
{
public:
    enum class Result {
        Taken,  // the lock file is ours
        Held,   // a live process holds it: see holder()
        NoLock, // the lock folder cannot be used: go on without a lock file
    };

    UucpLock() = default; // holds nothing
    ~UucpLock();
    UucpLock(UucpLock&& other) noexcept;
    UucpLock& operator=(UucpLock&& other) noexcept;
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // Takes the lock of `device` (its resolved path: the file is named after
    // the last part, so /dev/ttyACM0 gives LCK..ttyACM0 whatever link led
    // there). A lock file whose process is gone, or that holds no process id,
    // is stale and removed first.
    static UucpLock take(const QString& lockFolder, const QString& device);

    // The file's name for a device: LCK..<last part of the path>.
    static QString fileName(const QString& device);

    Result result() const { return m_result; }
    // The process holding the lock, when the result is Held.
    pid_t holder() const { return m_holder; }
    // The lock file while we hold it; empty otherwise.
    QString path() const { return m_path; }

private:
    void release();

    Result m_result = Result::NoLock;
    pid_t m_holder = 0;
    QString m_path;
};

} // namespace telvox
