// SPDX-License-Identifier: MIT
#include "platform/linux/serial_device_map.h"

#include "platform/linux/serial_problem_text.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace telvox {

namespace {

// Whether the kernel's list of tty drivers (lines such as
// "serial   /dev/ttyS   4 64-111 serial") names a terminal driver for this
// device number. The "system" entries (/dev/tty, /dev/console, /dev/ptmx) and
// pseudo-terminal masters only stand for other terminals. Nothing when the
// list cannot be read.
std::optional<bool> isTerminalDriverDevice(const QString& procRoot, dev_t device)
{
    // Failing to open the list gives nothing, and TerminalDeviceProblem then takes the device as a
    // terminal through value_or(true), so a missing /proc never blocks a port.
    QFile drivers(procRoot + QStringLiteral("/tty/drivers"));
    if (!drivers.open(QIODevice::ReadOnly))
        return std::nullopt;
    const unsigned wantedMajor = major(device);
    const unsigned wantedMinor = minor(device);
    for (const QByteArray& line : drivers.readAll().split('\n')) {
        // simplified() collapses runs of blanks, so split(' ') yields name, path, major, minor
        // range and type; "serial /dev/ttyS 4 64-111 serial" gives fields[2] "4", fields[3]
        // "64-111", fields[4] "serial".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        bool majorOk = false;
        if (fields[2].toUInt(&majorOk) != wantedMajor || !majorOk)
            continue;
        const QList<QByteArray> range = fields[3].split('-');
        bool lowOk = false;
        bool highOk = true;
        const unsigned low = range[0].toUInt(&lowOk);
        // A range without a dash is one minor: "5" gives low = high = 5. Device 4:70 falls in
        // 64-111 and matches.
        const unsigned high = range.size() > 1 ? range[1].toUInt(&highOk) : low;
        if (!lowOk || !highOk || wantedMinor < low || wantedMinor > high)
            continue;
        const QByteArray& type = fields[4];
        // The first line whose major and minor range fit decides; later lines are not read.
        return !type.startsWith("system") && type != "pty:master";
    }
    // The list was read but no driver owns this number, so the device is not a terminal.
    return false;
}

} // namespace

QString DefaultSerialDevice(int comIndex)
{
    return QStringLiteral("/dev/ttyS%1").arg(comIndex);
}

SerialDeviceMap NormalisedDeviceMap(const SerialDeviceMap& devices)
{
    SerialDeviceMap out;
    for (size_t i = 0; i < devices.size(); ++i) {
        // The index doubles as the COM index, so an empty entry 0 becomes /dev/ttyS0.
        out[i] = devices[i].trimmed();
        if (out[i].isEmpty())
            out[i] = DefaultSerialDevice(int(i));
    }
    return out;
}

QString TerminalDeviceProblem(const QString& path, const QString& procRoot)
{
    struct stat info
    {};
    // stat() follows links, so a by-id link is judged by the device it leads to; its errno becomes
    // the user's text.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return serial_problem::fromErrno(errno);
    // A regular file, FIFO or directory fails S_ISCHR; a character device fails when the driver
    // list says it is no terminal.
    if (!S_ISCHR(info.st_mode) || !isTerminalDriverDevice(procRoot, info.st_rdev).value_or(true))
        return serial_problem::notATerminal();
    return {};
}

QString DeviceMapProblem(const SerialDeviceMap& before, const SerialDeviceMap& after, const QString& procRoot)
{
    const SerialDeviceMap was = NormalisedDeviceMap(before);
    const SerialDeviceMap now = NormalisedDeviceMap(after);
    for (size_t i = 0; i < now.size(); ++i) {
        // Both maps are compared after normalising, so " /dev/ttyS0 " against "/dev/ttyS0", or an
        // empty entry against its default, counts as unchanged.
        if (now[i] == was[i])
            continue;
        const QString problem = TerminalDeviceProblem(now[i], procRoot);
        if (!problem.isEmpty())
            return QStringLiteral("Impossibile usare questo dispositivo per COM%1:\n%2: %3")
                .arg(i + 1)
                .arg(now[i], problem);
    }
    return {};
}

} // namespace telvox
