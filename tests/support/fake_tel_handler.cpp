// SPDX-License-Identifier: MIT
#include "fake_tel_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace telvox::test {

namespace {
// Succeeds only when the file opened and every byte was written, so a short write also counts as a
// failure. Truncate clears whatever an earlier run left in the file.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}
} // namespace

// Builds four empty folders and points the XDG variables at them. Then, in Registered mode, it
// writes the script, a .desktop entry that runs it, and a mimeapps.list that makes that entry the
// default for x-scheme-handler/<scheme>.
FakeTelHandler::FakeTelHandler(Mode mode, const QString& scheme, const QString& desktopFileName)
{
    EXPECT_TRUE(m_dir.isValid());
    QDir root(m_dir.path());
    for (const char* sub : {"data/applications", "config", "system/data", "system/config"})
        root.mkpath(sub);

    // Each ScopedEnv stays alive in m_env until the destructor, so every variable keeps its test
    // value for the handler's whole lifetime.
    const auto set = [this](const char* name, const QByteArray& value) {
        m_env.push_back(std::make_unique<ScopedEnv>(name, value));
    };
    set("XDG_DATA_HOME", root.filePath("data").toLocal8Bit());
    set("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
    set("XDG_DATA_DIRS", root.filePath("system/data").toLocal8Bit());
    set("XDG_CONFIG_DIRS", root.filePath("system/config").toLocal8Bit());
    set("XDG_CURRENT_DESKTOP", "X-Generic");
    // A display that the test run already has is left as it is; only a run with no display at all
    // gets a made-up one.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        set("DISPLAY", ":telvox-test");

    // In NoHandler mode the environment is still isolated, so no scheme handler answers at all.
    if (mode == Mode::NoHandler)
        return;

    // The script writes its arguments, each ended by a NUL byte, and renames
    // the file into place so that received() never sees half of it.
    const QString script = root.filePath("handler.sh");
    const QString result = resultFile();
    // printf repeats its format once per argument; started with "tel:123", the file holds those
    // seven bytes followed by one NUL.
    const QByteArray scriptText = "#!/bin/sh\n"
                                  "printf '%s\\0' \"$@\" > '" +
                                  result.toLocal8Bit() + ".part' && mv '" + result.toLocal8Bit() + ".part' '" +
                                  result.toLocal8Bit() + "'\n";
    EXPECT_TRUE(writeFile(script, scriptText));
    // Owner-only rights, including execute, because the .desktop entry's Exec line runs the script
    // directly.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Example: scheme "tel" with an empty name gives "telvox-test-tel.desktop".
    const QByteArray desktopName =
        desktopFileName.isEmpty() ? "telvox-test-" + scheme.toLatin1() + ".desktop" : desktopFileName.toLatin1();
    // The %u field code passes the opened URL to the script as its single argument; NoDisplay
    // keeps the entry out of application menus.
    const QByteArray desktop = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Telvox test handler\n"
                               "Exec=" +
                               script.toLocal8Bit() +
                               " %u\n"
                               "MimeType=x-scheme-handler/" +
                               scheme.toLatin1() + ";\nNoDisplay=true\n";
    EXPECT_TRUE(writeFile(root.filePath("data/applications/" + QString::fromLatin1(desktopName)), desktop));
    EXPECT_TRUE(writeFile(root.filePath("config/mimeapps.list"),
                          "[Default Applications]\nx-scheme-handler/" + scheme.toLatin1() + "=" + desktopName + "\n"));
}

FakeTelHandler::~FakeTelHandler()
{
    // Restore the environment in the reverse order of setting it.
    while (!m_env.empty())
        m_env.pop_back();
}

QString FakeTelHandler::resultFile() const
{
    // The file sits at the temporary root beside handler.sh; the script first writes it as
    // "received.part".
    return QDir(m_dir.path()).filePath("received");
}

bool FakeTelHandler::wasStarted() const
{
    // Because the script renames the file into place only after printf finished, its existence
    // means its content is complete.
    return QFileInfo::exists(resultFile());
}

std::optional<QStringList> FakeTelHandler::received(int timeoutMs) const
{
    // qWaitFor keeps processing events while it polls, so the code under test can go on running
    // meanwhile.
    if (!QTest::qWaitFor([this] { return wasStarted(); }, timeoutMs))
        return std::nullopt;
    QFile file(resultFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList args;
    // Example: the bytes "tel:123" plus a NUL split into ["tel:123", ""], giving one argument. A
    // run with no arguments leaves an empty file, which splits into [""] and gives an empty list.
    const QList<QByteArray> parts = file.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) // the last part follows the final NUL
        args << QString::fromLocal8Bit(parts[i]);
    return args;
}

} // namespace telvox::test
