// SPDX-License-Identifier: MIT
// The real telvox program ended by the session (SIGTERM) while a call waits
// for the user to pick up: the modem is hung up before the process goes.
#include "pseudo_terminal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace telvox {
namespace {

TEST(TelvoxEndedDuringACall, HangsUpBeforeItGoes)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    test::PseudoTerminal modem;
    ASSERT_TRUE(modem.isValid());
    const QDir dir(root.path());
    for (const char* sub : {"config/Vardolin", "data", "run"})
        ASSERT_TRUE(dir.mkpath(sub));
    QFile conf(dir.filePath("config/Vardolin/Telvox.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[Dispositivi]\nCOM1=" + QFile::encodeName(modem.slavePath()) + "\n");
    conf.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    QProcess telvox;
    telvox.setProcessEnvironment(env);
    telvox.setProcessChannelMode(QProcess::ForwardedChannels);
    telvox.start(TELVOX_EXE, {"0612345"});
    ASSERT_TRUE(telvox.waitForStarted(30000));

    // The pick-up box is up once the dial command has gone out.
    ASSERT_EQ(modem.read(13, 30000), "ATDT0612345\r\n");
    ASSERT_EQ(::kill(pid_t(telvox.processId()), SIGTERM), 0);
    EXPECT_EQ(modem.read(6, 30000), "ATH0\r\n");
    ASSERT_TRUE(telvox.waitForFinished(30000));
    EXPECT_EQ(telvox.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(telvox.exitCode(), 0);
}

} // namespace
} // namespace telvox
