// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>

namespace telvox {

struct CallSettings;
struct DialingRules;

// The device paths of COM1..COM4, in this order.
using SerialDeviceMap = std::array<QString, 4>;

// Where the user's call settings and the serial device names are kept
// between runs. Errors are thrown as TelvoxError with the user-facing
// messages "Failed to create key %s", "Failed to set data for '%s'",
// "Failed to get data for '%s'" and "Invalid data type for '%s'".
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // Reads the stored settings into `settings`; with nothing stored,
    // `settings` is left alone. Values read before an error keep their
    // loaded value.
    virtual void load(CallSettings& settings) = 0;

    // Writes port, line type, call mode and initialisation string in this
    // order; values written before an error stay written.
    virtual void save(const CallSettings& settings) = 0;

    // Reads the stored dialling rules (international access code, own
    // country code, trunk prefix, outside line, longest extension) into
    // `rules`; a value that cannot be dialled keeps the one `rules` has.
    virtual void loadDialingRules(DialingRules& rules) = 0;
    virtual void saveDialingRules(const DialingRules& rules) = 0;

    // The device path of "COM<comIndex + 1>" (comIndex 0..3): the one
    // chosen for this run, else the stored one, else /dev/ttyS<comIndex>.
    virtual QString serialDevicePath(int comIndex) const = 0;

    // Uses `devices` as COM1..COM4 for the rest of this run without storing
    // them; an empty path stands for the default.
    virtual void useSerialDevicePaths(const SerialDeviceMap& devices) = 0;

    // Stores `devices` as COM1..COM4, leaving every other stored value as it
    // is, and uses them from now on; an empty path stands for the default.
    // Values written before an error stay written.
    virtual void saveSerialDevicePaths(const SerialDeviceMap& devices) = 0;
};

} // namespace telvox
