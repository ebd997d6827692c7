// SPDX-License-Identifier: MIT
#include "platform/linux/ini_settings_store.h"

#include "dialer/call_settings.h"
#include "dialer/dialing_rules.h"
#include "platform/api/telvox_error.h"
#include "platform/linux/serial_device_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <optional>
#include <utility>

// The settings file is a plain INI file that the user may edit by hand:
//
//   [Setup]
//   PORTA=0                 ; selected port, 0..3 for COM1..COM4, -1 none
//   LINEA=0                 ; 0 tone, 1 pulse
//   CHIAMATA=0              ; 0 direct through the modem, 1 the desktop's tel: handler
//   INIZIALIZZAZIONE=ATZ    ; modem initialisation string
//
//   [Composizione]          ; how numbers are dialled through the modem
//   ACCESSOINTERNAZIONALE=00 ; dialled in place of the "+" of an international number
//   PREFISSOPAESE=39        ; "+" and this: the number is national
//   PREFISSONAZIONALE=      ; put in front of a national number ("0" in the UK)
//   LINEAESTERNA=           ; outside-line prefix behind a switchboard, e.g. "0,"
//   CIFREINTERNO=4          ; numbers of at most this many digits are internal
//
//   [Dispositivi]           ; optional; written by "Salva" in the ports dialog
//   COM1=/dev/ttyACM0       ; the device behind COM1 (default /dev/ttyS0), COM2..COM4 likewise
//
// The file is always opened by its full path: QSettings' own default paths are
// fixed once per process.

namespace telvox {

namespace {

const QString kSetup = QStringLiteral("Setup/");
const QString kDialing = QStringLiteral("Composizione/");

[[noreturn]] void fail(const char* format, const QString& name)
{
    throw TelvoxError(QString::fromLatin1(format).arg(name).toStdString());
}

// A value as a plain string: nothing when it is missing. A hand-edited value
// with an unquoted comma reads back as a list, and "@Variant(...)" values as
// other types: neither is a plain string.
std::optional<QString> readText(QSettings& settings, const QString& name, const QString& section = kSetup)
{
    const QVariant value = settings.value(section + name);
    if (settings.status() == QSettings::AccessError)
        fail("Failed to get data for '%1'", name);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        fail("Invalid data type for '%1'", name);
    return value.toString();
}

int readInteger(QSettings& settings, const QString& name, int fallback, const QString& section = kSetup)
{
    const std::optional<QString> text = readText(settings, name, section);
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

// Writes one value, `key` being "Section/NAME"; the error names NAME.
void writeValue(QSettings& settings, const QString& key, const QString& text)
{
    const QString name = key.section(QLatin1Char('/'), -1);
    if (isReadOnlyFile(settings.fileName()))
        fail("Failed to set data for '%1'", name);
    settings.setValue(key, text);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        fail("Failed to set data for '%1'", name);
}

void writeText(QSettings& settings, const QString& name, const QString& text)
{
    writeValue(settings, kSetup + name, text);
}

} // namespace

IniSettingsStore::IniSettingsStore(QString makerDirectory) : m_makerDirectory(std::move(makerDirectory)) {}

QString IniSettingsStore::userMakerDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Vardolin");
}

QString IniSettingsStore::productFile() const
{
    return QDir(m_makerDirectory).filePath("Telvox.conf");
}

void IniSettingsStore::createMakerDirectory() const
{
    if (!QDir().mkpath(m_makerDirectory) || !QFileInfo(m_makerDirectory).isDir())
        fail("Failed to create key %1", m_makerDirectory);
}

void IniSettingsStore::load(CallSettings& values)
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
    // A number out of range reads as no choice (or, for the line type and
    // call mode, as the last choice when it is past it).
    values.port = ModemPortAt(readInteger(settings, QStringLiteral("PORTA"), 0));
    values.lineType = LineTypeAt(readInteger(settings, QStringLiteral("LINEA"), 0));
    values.callMode = CallModeAt(readInteger(settings, QStringLiteral("CHIAMATA"), 0));
    values.initString = readText(settings, QStringLiteral("INIZIALIZZAZIONE")).value_or(QString());
}

void IniSettingsStore::save(const CallSettings& values)
{
    createMakerDirectory();
    removeDamagedProductFile(QStringLiteral("PORTA"));
    QSettings settings(productFile(), QSettings::IniFormat);
    writeText(settings, QStringLiteral("PORTA"), QString::number(ChoiceIndex(values.port)));
    writeText(settings, QStringLiteral("LINEA"), QString::number(ChoiceIndex(values.lineType)));
    writeText(settings, QStringLiteral("CHIAMATA"), QString::number(ChoiceIndex(values.callMode)));
    writeText(settings, QStringLiteral("INIZIALIZZAZIONE"), values.initString);
}

void IniSettingsStore::loadDialingRules(DialingRules& rules)
{
    const QString path = productFile();
    if (!QFileInfo::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    if (!isParsed(settings))
        fail("Failed to get data for '%1'", path);
    // A hand-edited rule that could not be dialled keeps its default.
    DialingRules read = rules;
    read.internationalAccess =
        readText(settings, QStringLiteral("ACCESSOINTERNAZIONALE"), kDialing).value_or(read.internationalAccess);
    read.countryCode = readText(settings, QStringLiteral("PREFISSOPAESE"), kDialing).value_or(read.countryCode);
    read.trunkPrefix = readText(settings, QStringLiteral("PREFISSONAZIONALE"), kDialing).value_or(read.trunkPrefix);
    read.outsideLine = readText(settings, QStringLiteral("LINEAESTERNA"), kDialing).value_or(read.outsideLine);
    read.longestExtension = readInteger(settings, QStringLiteral("CIFREINTERNO"), read.longestExtension, kDialing);
    rules = Sanitised(read);
}

void IniSettingsStore::saveDialingRules(const DialingRules& rules)
{
    createMakerDirectory();
    removeDamagedProductFile(QStringLiteral("ACCESSOINTERNAZIONALE"));
    QSettings settings(productFile(), QSettings::IniFormat);
    writeValue(settings, kDialing + QStringLiteral("ACCESSOINTERNAZIONALE"), rules.internationalAccess);
    writeValue(settings, kDialing + QStringLiteral("PREFISSOPAESE"), rules.countryCode);
    writeValue(settings, kDialing + QStringLiteral("PREFISSONAZIONALE"), rules.trunkPrefix);
    writeValue(settings, kDialing + QStringLiteral("LINEAESTERNA"), rules.outsideLine);
    writeValue(settings, kDialing + QStringLiteral("CIFREINTERNO"), QString::number(rules.longestExtension));
}

void IniSettingsStore::removeDamagedProductFile(const QString& firstValue) const
{
    // A damaged file is replaced whole: QSettings would otherwise merge the
    // new values into what it cannot parse and report the parse error as a
    // failed write. A read-only file stays as it is; the first write reports it.
    const QString path = productFile();
    if (isDamagedFile(path) && !isReadOnlyFile(path) && !QFile::remove(path))
        fail("Failed to set data for '%1'", firstValue);
}

void IniSettingsStore::useSerialDevicePaths(const SerialDeviceMap& devices)
{
    m_devicesThisRun = NormalisedDeviceMap(devices);
}

void IniSettingsStore::saveSerialDevicePaths(const SerialDeviceMap& devices)
{
    createMakerDirectory();
    removeDamagedProductFile(QStringLiteral("COM1"));
    const SerialDeviceMap normalised = NormalisedDeviceMap(devices);
    QSettings settings(productFile(), QSettings::IniFormat);
    for (int i = 0; i < int(normalised.size()); ++i)
        writeValue(settings, QStringLiteral("Dispositivi/COM%1").arg(i + 1), normalised[size_t(i)]);
    m_devicesThisRun = normalised;
}

QString IniSettingsStore::serialDevicePath(int comIndex) const
{
    if (comIndex < 0 || comIndex > 3)
        return {};
    if (m_devicesThisRun)
        return (*m_devicesThisRun)[size_t(comIndex)];
    QString fallback = DefaultSerialDevice(comIndex);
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
