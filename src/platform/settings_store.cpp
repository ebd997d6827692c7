// SPDX-License-Identifier: MIT
#include "settings_store.h"

#include "telvox_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <optional>

// The settings file is a plain INI file that the user may edit by hand:
//
//   [Setup]
//   PORTA=0                 ; selected port, 0..3 for COM1..COM4, -1 none
//   LINEA=0                 ; 0 tone, 1 pulse
//   CHIAMATA=0              ; 0 direct through the modem, 1 the desktop's tel: handler
//   INIZIALIZZAZIONE=ATZ    ; modem initialisation string
//
//   [Dispositivi]           ; optional, never written by the program
//   COM1=/dev/ttyACM0       ; the device behind COM1 (default /dev/ttyS0), COM2..COM4 likewise
//
// The file is always opened by its full path, computed from the environment at
// every call: QSettings' own default paths are fixed once per process.

namespace telvox {

namespace {

const QString kSetup = QStringLiteral("Setup/");

[[noreturn]] void fail(const char* format, const QString& name)
{
    throw TelvoxError(QString::fromLatin1(format).arg(name).toStdString());
}

void createMakerDirectory()
{
    const QString dir = SettingsStore::makerDirectory();
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        fail("Failed to create key %1", dir);
}

// A value as a plain string: nothing when it is missing. A hand-edited value
// with an unquoted comma reads back as a list, and "@Variant(...)" values as
// other types: neither is a plain string.
std::optional<QString> readText(QSettings& settings, const QString& name)
{
    const QVariant value = settings.value(kSetup + name);
    if (settings.status() == QSettings::AccessError)
        fail("Failed to get data for '%1'", name);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        fail("Invalid data type for '%1'", name);
    return value.toString();
}

int readInteger(QSettings& settings, const QString& name, int fallback)
{
    const std::optional<QString> text = readText(settings, name);
    if (!text)
        return fallback;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// A file that nobody may write (no write bit in its mode) is read-only to us,
// also when the program runs with rights that would let it write anyway. The
// user-specific permission is left out on purpose: for root it is always set.
bool isReadOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() &&
           !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// Whether QSettings could parse its file; it reads it at the first access.
bool isParsed(const QSettings& settings)
{
    (void)settings.childGroups();
    return settings.status() != QSettings::FormatError;
}

bool isDamagedFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QSettings settings(path, QSettings::IniFormat);
    return !isParsed(settings);
}

void writeText(QSettings& settings, const QString& name, const QString& text)
{
    if (isReadOnlyFile(settings.fileName()))
        fail("Failed to set data for '%1'", name);
    settings.setValue(kSetup + name, text);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        fail("Failed to set data for '%1'", name);
}

} // namespace

QString SettingsStore::makerDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Vardolin");
}

QString SettingsStore::productFile()
{
    return QDir(makerDirectory()).filePath("Telvox.conf");
}

void SettingsStore::load(SetupValues& values)
{
    createMakerDirectory();
    const QString path = productFile();
    if (!QFileInfo::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError)
        fail("Failed to get data for '%1'", QStringLiteral("PORTA"));
    // A file that cannot be parsed (say, left full of NUL bytes by a crash)
    // is reported by its name; no value is taken from it. QSettings reads the
    // file at the first access and only then knows.
    if (!isParsed(settings))
        fail("Failed to get data for '%1'", path);
    values.porta = readInteger(settings, QStringLiteral("PORTA"), 0);
    values.linea = readInteger(settings, QStringLiteral("LINEA"), 0);
    values.chiamata = readInteger(settings, QStringLiteral("CHIAMATA"), 0);
    values.inizializzazione = readText(settings, QStringLiteral("INIZIALIZZAZIONE")).value_or(QString());
}

void SettingsStore::save(const SetupValues& values)
{
    createMakerDirectory();
    // A damaged file is replaced whole: QSettings would otherwise merge the
    // new values into what it cannot parse and report the parse error as a
    // failed write. A read-only file stays as it is; the first write reports it.
    if (isDamagedFile(productFile()) && !isReadOnlyFile(productFile()) && !QFile::remove(productFile()))
        fail("Failed to set data for '%1'", QStringLiteral("PORTA"));
    QSettings settings(productFile(), QSettings::IniFormat);
    writeText(settings, QStringLiteral("PORTA"), QString::number(values.porta));
    writeText(settings, QStringLiteral("LINEA"), QString::number(values.linea));
    writeText(settings, QStringLiteral("CHIAMATA"), QString::number(values.chiamata));
    writeText(settings, QStringLiteral("INIZIALIZZAZIONE"), values.inizializzazione);
}

QString SettingsStore::serialDevicePath(int comIndex)
{
    QString fallback = QStringLiteral("/dev/ttyS%1").arg(comIndex);
    const QString path = productFile();
    if (!QFileInfo::exists(path))
        return fallback;
    QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(QStringLiteral("Dispositivi/COM%1").arg(comIndex + 1));
    if (value.typeId() != QMetaType::QString || value.toString().trimmed().isEmpty())
        return fallback;
    return value.toString().trimmed();
}

} // namespace telvox
