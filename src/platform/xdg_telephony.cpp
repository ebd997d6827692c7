// SPDX-License-Identifier: MIT
#include "xdg_telephony.h"

#include <QProcess>

namespace telvox {

namespace {

constexpr int kHandedOver = 0;
constexpr int kNotAvailable = -2;
constexpr int kInvalidAddress = -4;

// QDesktopServices::openUrl() cannot serve here: it reports success when no
// handler exists. xdg-mime answers with the handler's .desktop name, or with
// nothing.
bool telHandlerRegistered()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/tel")});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

int XdgTelephony::requestMakeCall(const QString& destination)
{
    // A longer address is refused rather than cut: a cut number would ring
    // someone else.
    if (destination.isEmpty() || destination.size() > kMaxAddressLength)
        return kInvalidAddress;
    if (!telHandlerRegistered())
        return kNotAvailable;
    // Detached: in a bare X session xdg-open waits for the handler to end.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QStringLiteral("tel:") + destination}))
        return kNotAvailable;
    return kHandedOver;
}

} // namespace telvox
