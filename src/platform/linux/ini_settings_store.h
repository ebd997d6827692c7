// SPDX-License-Identifier: MIT
#pragma once

#include "dialer/call_settings_store.h"
#include "platform/api/serial_devices.h"

#include <optional>

namespace telvox {

// The settings kept in an INI file: maker folder (on the desktop
// $XDG_CONFIG_HOME/Vardolin), product file "Telvox.conf" in it, the call
// settings in its section [Setup], the dialling rules in [Composizione] and
// the serial device paths in the
// optional section [Dispositivi] (written by the ports dialog's "Salva").
// The maker folder is created at every load and save; without the product
// file a load keeps the values it is given. COM<n> without a device path in
// the file is /dev/ttyS<n-1>; device paths chosen for this run only are
// kept in memory and win over the file.
class IniSettingsStore : public CallSettingsStore, public SerialDeviceLookup
{
public:
    explicit IniSettingsStore(QString makerDirectory);

    // The user's maker folder, $XDG_CONFIG_HOME/Vardolin (from the
    // environment at the time of the call).
    static QString userMakerDirectory();

    QString makerDirectory() const { return m_makerDirectory; }
    // makerDirectory() + "/Telvox.conf".
    QString productFile() const;

    void load(CallSettings& settings) override;
    void save(const CallSettings& settings) override;
    void loadDialingRules(DialingRules& rules) override;
    void saveDialingRules(const DialingRules& rules) override;
    QString serialDevicePath(int comIndex) const override;
    void useSerialDevicePaths(const SerialDeviceMap& devices) override;
    void saveSerialDevicePaths(const SerialDeviceMap& devices) override;

private:
    void createMakerDirectory() const;
    // A damaged product file is removed before a write (see save()).
    void removeDamagedProductFile(const QString& firstValue) const;

    QString m_makerDirectory;
    std::optional<SerialDeviceMap> m_devicesThisRun;
};

} // namespace telvox
