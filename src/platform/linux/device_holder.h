// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

namespace telvox {

// A process that has a device open.
struct DeviceHolder
{
    pid_t pid = 0;
    QString program; // its command name; empty when it cannot be read
};

// The first process other than this one that has `device` (a resolved path,
// as the kernel shows it in /proc/<pid>/fd) open, found by reading the open
// descriptors under procRoot (normally "/proc"). Only the processes whose
// descriptors we may read are looked at: an ordinary user sees their own.
std::optional<DeviceHolder> FindDeviceHolder(const QString& procRoot, const QString& device);

// The command name of a process (procRoot/<pid>/comm); empty when there is
// no such process or it cannot be read.
QString ProgramName(const QString& procRoot, pid_t pid);

} // namespace telvox
