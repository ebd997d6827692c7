// SPDX-License-Identifier: MIT
#include "platform/linux/xdg_link_opener.h"

#include <QProcess>

namespace telvox {

void XdgLinkOpener::open(const QString& link)
{
    const QString target = link.trimmed();
    if (target.isEmpty())
        return;
    // No shell: the text reaches xdg-open unchanged as one argument.
    QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

} // namespace telvox
