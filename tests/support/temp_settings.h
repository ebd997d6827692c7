// SPDX-License-Identifier: MIT
#pragma once

#include "platform/linux/ini_settings_store.h"
#include "platform/linux/serial_device_scan.h"
#include "pseudo_terminal.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace telvox::test {

// The INI settings store on a fresh temporary maker folder, for one test:
// nothing touches the user's real settings.
class TempSettings
{
public:
    TempSettings() { EXPECT_TRUE(m_dir.isValid()); }

    IniSettingsStore& store() { return m_store; }
    // The serial devices of this machine, as the ports dialog finds them.
    const SerialDeviceScan& deviceScan() const { return m_deviceScan; }
    // The temporary folder that holds the maker folder, for other files.
    QString path() const { return m_dir.path(); }
    QString makerDirectory() const { return m_store.makerDirectory(); }
    QString productFile() const { return m_store.productFile(); }

    // Writes the product file as given, making the maker folder first.
    void write(const QByteArray& content)
    {
        QDir().mkpath(makerDirectory());
        QFile file(productFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // The product file's bytes; empty when it cannot be read.
    QByteArray content() const
    {
        QFile file(productFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Points "COM<comIndex + 1>" at device in the section [Dispositivi].
    void mapCom(int comIndex, const QString& device) { mapComDeviceIn(productFile(), comIndex, device); }

private:
    QTemporaryDir m_dir;
    IniSettingsStore m_store{QDir(m_dir.path()).filePath("Vardolin")};
    SerialDeviceScan m_deviceScan;
};

} // namespace telvox::test
