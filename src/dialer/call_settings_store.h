// SPDX-License-Identifier: MIT
#pragma once

namespace telvox {

struct CallSettings;
struct DialingRules;

// Where the user's call settings and dialling rules are kept between runs.
// Errors are thrown as TelvoxError with the user-facing messages "Failed to
// create key %s", "Failed to set data for '%s'", "Failed to get data for
// '%s'" and "Invalid data type for '%s'".
class CallSettingsStore
{
public:
    virtual ~CallSettingsStore() = default;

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
};

} // namespace telvox
