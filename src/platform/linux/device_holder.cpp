// SPDX-License-Identifier: MIT
#include "platform/linux/device_holder.h"

#include <QByteArray>
#include <QFile>

#include <climits>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace telvox {

namespace {

// The process id a /proc entry names; 0 for the other entries.
pid_t pidOf(const char* name)
{
    pid_t pid = 0;
    for (const char* c = name; *c; ++c) {
        // Names such as "self" or "net" hold a non-digit and give 0. The bound is checked before
        // each further digit, which keeps pid inside pid_t's range.
        if (*c < '0' || *c > '9' || pid > 100000000)
            return 0;
        pid = pid * 10 + (*c - '0');
    }
    return pid;
}

bool hasOpen(const QByteArray& fdFolder, const QByteArray& device)
{
    DIR* descriptors = ::opendir(fdFolder.constData());
    if (!descriptors)
        return false; // another user's process, or gone meanwhile
    bool found = false;
    char target[PATH_MAX];
    while (const dirent* entry = ::readdir(descriptors)) {
        // Skips "." and "..", which are not descriptors.
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray link = fdFolder + '/' + entry->d_name;
        // readlink does not add a terminating NUL, so the length is compared first and then the
        // bytes; a failed read returns -1 and matches no device.
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        if (n == device.size() && std::memcmp(target, device.constData(), size_t(n)) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(descriptors);
    return found;
}

} // namespace

std::optional<DeviceHolder> FindDeviceHolder(const QString& procRoot, const QString& device)
{
    const QByteArray root = QFile::encodeName(procRoot);
    const QByteArray wanted = QFile::encodeName(device);
    DIR* processes = ::opendir(root.constData());
    if (!processes)
        return std::nullopt;
    const pid_t self = ::getpid();
    std::optional<DeviceHolder> holder;
    while (const dirent* entry = ::readdir(processes)) {
        const pid_t pid = pidOf(entry->d_name);
        // Skips this process itself, so that a port it holds open is never reported as held by
        // another.
        if (pid <= 0 || pid == self)
            continue;
        if (hasOpen(root + '/' + entry->d_name + "/fd", wanted)) {
            // The first match in readdir order wins; its command name may come back empty if the
            // process has ended in the meantime.
            holder = DeviceHolder{pid, ProgramName(procRoot, pid)};
            break;
        }
    }
    ::closedir(processes);
    return holder;
}

QString ProgramName(const QString& procRoot, pid_t pid)
{
    QFile comm(procRoot + QStringLiteral("/%1/comm").arg(qint64(pid)));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // comm holds a short name ending in a newline; trimmed() drops that newline.
    return QString::fromUtf8(comm.read(64)).trimmed();
}

} // namespace telvox
