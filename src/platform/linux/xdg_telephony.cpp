// SPDX-License-Identifier: MIT
#include "platform/linux/xdg_telephony.h"

#include <QProcess>

namespace telvox {

namespace {

constexpr int kHandedOver = 0;
constexpr int kNotAvailable = -2;
constexpr int kInvalidAddress = -4;

// QDesktopServices::openUrl() cannot serve here: it reports success when no
// handler exists. xdg-mime answers with the handler's .desktop name, or with
// nothing (then, and when xdg-mime fails, the name is empty).
QString telHandler()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/tel")});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput().trimmed());
}

} // namespace

int XdgTelephony::requestMakeCall(const QString& destination)
{
    // A longer address is refused rather than cut: a cut number would ring
    // someone else.
    if (destination.isEmpty() || destination.size() > kMaxAddressLength)
        return kInvalidAddress;
    const QString handler = telHandler();
    // Telvox itself as the handler would take the number back and hand it
    // on again, without end.
    if (handler.isEmpty() || handler == QLatin1String(kOwnDesktopEntry))
        return kNotAvailable;
    // Detached: in a bare X session xdg-open waits for the handler to end.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QStringLiteral("tel:") + destination}))
        return kNotAvailable;
    return kHandedOver;
}

} // namespace telvox
