// SPDX-License-Identifier: MIT
#include "platform/linux/serial_device_scan.h"

#include "platform/linux/serial_device_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <utility>

#include <unistd.h>

namespace telvox {

namespace {

// The kernel's names of the UART types it reports in class/tty/ttyS*/type
// (0 means no UART).
QString uartName(int type)
{
    static const char* const kNames[] = {"8250",  "16450",    "16550",  "16550A", "Cirrus", "16650", "16650V2",
                                         "16750", "Startech", "16C950", "16654",  "16850",  "RSA"};
    if (type >= 1 && type <= int(std::size(kNames)))
        return QString::fromLatin1(kNames[type - 1]);
    return QStringLiteral("tipo %1").arg(type);
}

// The numbered devices <prefix><n> in the device folder, in the order of n.
QList<QString> numbered(const QDir& dev, const QString& prefix)
{
    const QRegularExpression pattern(QStringLiteral("^%1(\\d+)$").arg(prefix));
    QList<std::pair<int, QString>> found;
    for (const QString& name : dev.entryList({prefix + QLatin1Char('*')}, QDir::System | QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            found.append({match.captured(1).toInt(), name});
    }
    std::sort(found.begin(), found.end());
    QList<QString> names;
    for (const auto& entry : found)
        names.append(entry.second);
    return names;
}

// The UART type the kernel reports for a ttyS port; 0 without one.
int uartType(const QString& sysRoot, const QString& name)
{
    QFile type(sysRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const int value = type.read(16).trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

SerialDeviceScan::SerialDeviceScan(QString sysRoot, QString devRoot)
    : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot))
{}

QString SerialDeviceScan::productOfLinkName(const QString& linkName)
{
    // bus-<vendor>_<model>_<serial>-if<nn>[-port<n>], as udev names them,
    // with blanks as "_" and other odd characters as "\xNN".
    QString name = linkName;
    static const QRegularExpression suffix(QStringLiteral("(-if\\d+)?(-port\\d+)?$"));
    name.remove(suffix);
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    if (dash > 0 && dash + 1 < name.size())
        name = name.mid(dash + 1);
    static const QRegularExpression escaped(QStringLiteral("\\\\x([0-9a-fA-F]{2})"));
    QRegularExpressionMatch match;
    while ((match = escaped.match(name)).hasMatch())
        name.replace(match.capturedStart(), match.capturedLength(), QChar(match.captured(1).toInt(nullptr, 16)));
    QStringList parts = name.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // The last part is the serial number when there are vendor, model and
    // more, and it has a digit (a model's last word seldom has).
    if (parts.size() >= 3 && parts.last().contains(QRegularExpression(QStringLiteral("\\d"))))
        parts.removeLast();
    return parts.join(QLatin1Char(' '));
}

QList<SerialDevice> SerialDeviceScan::devices() const
{
    QList<SerialDevice> out;
    const QDir dev(m_devRoot);

    // The stable names first; what they name also describes the kernel's
    // name for the same device below.
    QHash<QString, QString> productOf; // ttyACM0 -> its product
    const QDir byId(m_devRoot + QStringLiteral("/serial/by-id"));
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!link.isSymLink())
            continue;
        // The link's own text (../../ttyACM0), not where it finally leads.
        char text[PATH_MAX];
        const ssize_t n = ::readlink(QFile::encodeName(link.filePath()).constData(), text, sizeof text);
        const QString target = n > 0 ? QFile::decodeName(QByteArray(text, n)).section(QLatin1Char('/'), -1) : QString();
        const QString product = productOfLinkName(link.fileName());
        productOf.insert(target, product);
        out.append({link.filePath(), target.isEmpty() ? product : product + QStringLiteral(" (") + target + ')'});
    }

    for (const QString& name : numbered(dev, QStringLiteral("ttyACM")))
        out.append({dev.filePath(name), productOf.value(name, QStringLiteral("modem USB"))});
    for (const QString& name : numbered(dev, QStringLiteral("ttyUSB")))
        out.append({dev.filePath(name), productOf.value(name, QStringLiteral("adattatore seriale USB"))});
    for (const QString& name : numbered(dev, QStringLiteral("ttyS"))) {
        const int type = uartType(m_sysRoot, name);
        if (type > 0)
            out.append({dev.filePath(name), QStringLiteral("porta seriale (UART %1)").arg(uartName(type))});
    }
    return out;
}

QString SerialDeviceScan::defaultDevice(int comIndex) const
{
    return DefaultSerialDevice(comIndex);
}

QString SerialDeviceScan::mapProblem(const SerialDeviceMap& before, const SerialDeviceMap& after) const
{
    return DeviceMapProblem(before, after);
}

} // namespace telvox
