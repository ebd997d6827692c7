// SPDX-License-Identifier: MIT
#include "platform/linux/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace telvox {

QString PhoneBookDirectory()
{
    QString appDir = QCoreApplication::applicationDirPath();
    // Only a regular file named rubrica.csv makes the folder portable; a folder of that name does
    // not.
    if (!appDir.isEmpty() && QFileInfo(QDir(appDir).filePath("rubrica.csv")).isFile())
        return appDir;
    QString dir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("Vardolin/Telvox");
    // mkpath also creates the missing Vardolin parent.
    QDir().mkpath(dir);
    return dir;
}

} // namespace telvox
