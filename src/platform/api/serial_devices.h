// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <array>

namespace telvox {

// The device paths of COM1..COM4, in this order.
using SerialDeviceMap = std::array<QString, 4>;

// Which device stands behind each of COM1..COM4. Errors are thrown as
// TelvoxError with the user-facing messages "Failed to create key %s",
// "Failed to set data for '%s'" and "Failed to get data for '%s'".
class SerialDeviceLookup
{
public:
    virtual ~SerialDeviceLookup() = default;

    // The device path of "COM<comIndex + 1>" (comIndex 0..3): the one
    // chosen for this run, else the stored one, else the default device.
    virtual QString serialDevicePath(int comIndex) const = 0;

    // Uses `devices` as COM1..COM4 for the rest of this run without storing
    // them; an empty path stands for the default.
    virtual void useSerialDevicePaths(const SerialDeviceMap& devices) = 0;

    // Stores `devices` as COM1..COM4, leaving every other stored value as it
    // is, and uses them from now on; an empty path stands for the default.
    // Values written before an error stay written.
    virtual void saveSerialDevicePaths(const SerialDeviceMap& devices) = 0;
};

// A serial device this machine has.
struct SerialDevice
{
    QString path;        // as it is opened, e.g. /dev/serial/by-id/usb-...-if00 or /dev/ttyACM0
    QString description; // for the user: the product, or the kind of port

    friend bool operator==(const SerialDevice&, const SerialDevice&) = default;
};

// The serial devices the machine offers for the ports, and whether chosen
// devices can be ports. It only looks: no device is ever opened.
class SerialDeviceFinder
{
public:
    virtual ~SerialDeviceFinder() = default;

    virtual QList<SerialDevice> devices() const = 0;

    // The device of "COM<comIndex + 1>" when none is chosen.
    virtual QString defaultDevice(int comIndex) const = 0;

    // Whether the mapping `after` can be taken where it differs from
    // `before`: empty when it can, otherwise a message for the user about
    // the first port whose new device is no terminal.
    virtual QString mapProblem(const SerialDeviceMap& before, const SerialDeviceMap& after) const = 0;
};

} // namespace telvox
