// SPDX-License-Identifier: MIT
// Telvox as the desktop's tel: handler, end to end: the installed desktop
// entry is made the handler in temporary XDG folders, the installed telvox
// runs on its own Xvfb with COM1 on a pseudo-terminal, and the real xdg-open
// hands it a tel: link through a second telvox.
#include "pseudo_terminal.h"
#include "temp_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace telvox {
namespace {

// Runs a program to its end; its standard output, or nothing on failure.
std::optional<QByteArray> run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                              int timeoutMs = 30000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << program.toStdString() << " did not end in time";
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << " ended with "
                      << process.exitCode() << ": " << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// A process the test started, ended by its pid when the test ends.
class Child
{
public:
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }
    QProcess process;
};

class TelLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdg-open", "xdg-mime", "xdotool"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed";
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_pty.isValid());

        // The installed tree, as a package would lay it out.
        QProcessEnvironment installEnv = QProcessEnvironment::systemEnvironment();
        installEnv.insert("DESTDIR", path("stage"));
        ASSERT_TRUE(run(TELVOX_CMAKE_COMMAND, {"--install", TELVOX_BUILD_DIR, "--prefix", "/usr"}, installEnv));
        ASSERT_TRUE(QFile::exists(path("stage/usr/share/applications/telvox.desktop")));

        for (const char* dir : {"home", "config", "data", "sysconfig", "run"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(dir));
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        startXvfb();

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove("QT_QPA_PLATFORM");
        m_env.remove("WAYLAND_DISPLAY");
        m_env.insert("DISPLAY", m_display);
        m_env.insert("PATH", path("stage/usr/bin") + ":" + m_env.value("PATH"));
        m_env.insert("HOME", path("home"));
        m_env.insert("XDG_CONFIG_HOME", path("config"));
        m_env.insert("XDG_CONFIG_DIRS", path("sysconfig"));
        m_env.insert("XDG_DATA_HOME", path("data"));
        // The installed entry is the only application xdg-utils can see.
        m_env.insert("XDG_DATA_DIRS", path("stage/usr/share"));
        m_env.insert("XDG_RUNTIME_DIR", path("run"));
        m_env.insert("XDG_CURRENT_DESKTOP", "X-Generic");

        // COM1 is the pseudo-terminal, in the settings file of that XDG_CONFIG_HOME.
        const test::ScopedEnv config("XDG_CONFIG_HOME", path("config").toLocal8Bit());
        m_pty.mapAsCom(0);
    }

    QString path(const QString& relative) const { return QDir(m_root.path()).filePath(relative); }

    void startXvfb()
    {
        // -displayfd 1: Xvfb picks a free display and writes its number.
        // -noreset: without it the server resets each time its last client
        // leaves, and refuses the next one meanwhile.
        m_xvfb.process.start("Xvfb",
                             {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
        ASSERT_TRUE(m_xvfb.process.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_xvfb.process.canReadLine(); }, 20000)) << "Xvfb gave no display";
        m_display = ":" + QString::fromLatin1(m_xvfb.process.readLine().trimmed());
    }

    // Reads the modem side until `wanted` has arrived; everything read.
    QByteArray readModemUntil(const QByteArray& wanted, QByteArray sofar = {})
    {
        QDeadlineTimer deadline(20000);
        while (!sofar.contains(wanted) && !deadline.hasExpired())
            sofar += m_pty.read(1, int(qMax<qint64>(1, deadline.remainingTime())));
        return sofar;
    }

    std::optional<QString> xdotool(const QStringList& args) const
    {
        const auto out = run("xdotool", args, m_env);
        return out ? std::optional<QString>(QString::fromLocal8Bit(*out).trimmed()) : std::nullopt;
    }

    // Focuses the visible window of that exact title and presses a key in it.
    void pressIn(const QString& title, const QString& key) const
    {
        const auto found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
        ASSERT_TRUE(found && !found->isEmpty()) << "no window " << title.toStdString();
        const QString id = found->split('\n').first();
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", id}));
        ASSERT_TRUE(xdotool({"key", "--clearmodifiers", key}));
    }

    void registerTelvoxAsTelHandler() const
    {
        ASSERT_TRUE(run("xdg-mime", {"default", "telvox.desktop", "x-scheme-handler/tel"}, m_env));
        const auto handler = run("xdg-mime", {"query", "default", "x-scheme-handler/tel"}, m_env);
        ASSERT_TRUE(handler);
        ASSERT_EQ(handler->trimmed(), "telvox.desktop");
    }

    QTemporaryDir m_root;
    test::PseudoTerminal m_pty;
    Child m_xvfb;
    QString m_display;
    QProcessEnvironment m_env;
};

TEST_F(TelLinkTest, ALinkOpenedOnTheDesktopIsDialledByTheRunningTelvox)
{
    ASSERT_NO_FATAL_FAILURE(registerTelvoxAsTelHandler());

    Child first;
    first.process.setProcessEnvironment(m_env);
    first.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.process.start(path("stage/usr/bin/telvox"), {});
    ASSERT_TRUE(first.process.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile::exists(path("run/telvox.socket")); }, 20000))
        << "the first Telvox does not listen for later starts";

    // In a bare X session xdg-open runs the handler and waits for it: its
    // success means the second telvox has handed the number over and ended.
    ASSERT_TRUE(run("xdg-open", {"tel:0612345"}, m_env));
    EXPECT_EQ(first.process.state(), QProcess::Running);

    const QByteArray dialled = readModemUntil("ATDT0612345\r\n");
    ASSERT_TRUE(dialled.contains("ATDT0612345\r\n")) << dialled.toStdString();
    EXPECT_FALSE(dialled.contains("ATH0")) << "hung up before the pick-up box was answered";

    // The pick-up box of the running Telvox: Enter answers OK.
    ASSERT_NO_FATAL_FAILURE(pressIn("Informazione", "Return"));

    const QByteArray afterwards = readModemUntil("ATH0\r\n", dialled);
    EXPECT_TRUE(afterwards.endsWith("ATH0\r\n")) << afterwards.toStdString();
    EXPECT_EQ(afterwards.count("ATDT"), 1) << "dialled once";
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

TEST_F(TelLinkTest, ALinkOpenedWithoutARunningTelvoxStartsItAndDials)
{
    ASSERT_NO_FATAL_FAILURE(registerTelvoxAsTelHandler());

    // xdg-open runs Telvox itself here and waits until it ends.
    Child open;
    open.process.setProcessEnvironment(m_env);
    open.process.start("xdg-open", {"tel:06%2012-34;phone-context=+39"});
    ASSERT_TRUE(open.process.waitForStarted(10000));

    const QByteArray dialled = readModemUntil("ATDT061234\r\n");
    ASSERT_TRUE(dialled.contains("ATDT061234\r\n")) << dialled.toStdString();
    ASSERT_NO_FATAL_FAILURE(pressIn("Informazione", "Return"));
    const QByteArray afterwards = readModemUntil("ATH0\r\n", dialled);
    EXPECT_TRUE(afterwards.endsWith("ATH0\r\n")) << afterwards.toStdString();

    // Escape on the dial pad ends Telvox, and with it xdg-open.
    ASSERT_NO_FATAL_FAILURE(pressIn("Telvox - di Vardolin", "Escape"));
    ASSERT_TRUE(open.process.waitForFinished(20000));
    EXPECT_EQ(open.process.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(path("run/telvox.socket"))) << "the socket goes with Telvox";
}

} // namespace
} // namespace telvox
