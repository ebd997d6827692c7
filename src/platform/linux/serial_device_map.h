// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/serial_devices.h"

#include <QString>

namespace telvox {

// The rules for the devices behind COM1..COM4.

// The device of "COM<comIndex + 1>" when none is chosen: /dev/ttyS<comIndex>.
QString DefaultSerialDevice(int comIndex);

// The paths as they are kept: trimmed, an empty one replaced by the default.
SerialDeviceMap NormalisedDeviceMap(const SerialDeviceMap& devices);

// Empty when `path` names a terminal device; otherwise why it cannot be a
// port, in the words of a port that does not open. It only looks (stat and
// the kernel's list of terminal drivers in procRoot/tty/drivers) and never
// opens the device: opening a serial port raises its modem control lines.
QString TerminalDeviceProblem(const QString& path, const QString& procRoot = QStringLiteral("/proc"));

// Whether the mapping `after` can be taken where it differs from `before`:
// empty when it can, otherwise a message for the user about the first port
// whose new device is no terminal. A device left as it was is not looked at
// (a modem unplugged for now keeps its port).
QString DeviceMapProblem(const SerialDeviceMap& before, const SerialDeviceMap& after,
                         const QString& procRoot = QStringLiteral("/proc"));

} // namespace telvox
