// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace telvox {

// The four settings as the settings dialog holds them.
struct SetupValues
{
    int porta = 0;    // selected port index, -1 none
    int linea = 0;    // 0 tone, 1 pulse, -1 none
    int chiamata = 0; // 0 direct, 1 assisted telephony, -1 none
    QString inizializzazione;

    bool operator==(const SetupValues&) const = default;
};

// The user's settings file: maker folder "Vardolin", product file "Telvox.conf",
// section [Setup]. Opened for one load or one save.
// Errors are thrown as TelvoxError with the user-facing messages
// "Failed to create key %s", "Failed to set data for '%s'",
// "Failed to get data for '%s'" and "Invalid data type for '%s'".
class SettingsStore
{
public:
    // Creates the maker folder; without the product file, `values` is left
    // alone. Values read before an error keep their loaded value.
    static void load(SetupValues& values);

    // Writes PORTA, LINEA, CHIAMATA, INIZIALIZZAZIONE in this order; values
    // written before an error stay written.
    static void save(const SetupValues& values);

    // $XDG_CONFIG_HOME/Vardolin (read from the environment at every call).
    static QString makerDirectory();
    // makerDirectory() + "/Telvox.conf".
    static QString productFile();

    // The device path of "COM<n>" (comIndex 0..3): the value COM<n> of the
    // section [Dispositivi] of the product file, else /dev/ttyS<comIndex>.
    static QString serialDevicePath(int comIndex);
};

} // namespace telvox
