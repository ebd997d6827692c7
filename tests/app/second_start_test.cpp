// SPDX-License-Identifier: MIT
// The real telvox program started as a user (or the desktop) starts it:
// options, no display, and a second start beside a running one, also after
// the running one was killed.
#include "temp_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace telvox {
namespace {

// Whether a program listens on the Unix socket at path (a socket file left
// by a killed Telvox refuses the connection).
bool listening(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", QFile::encodeName(path).constData());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

class SecondStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* dir : {"config", "data", "run"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(dir));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        m_env.insert("XDG_CONFIG_HOME", path("config"));
        m_env.insert("XDG_DATA_HOME", path("data"));
        m_env.insert("XDG_RUNTIME_DIR", path("run"));
        // No port exists, so nothing can be dialled by accident.
        QFile conf(path("config/Vardolin/Telvox.conf"));
        ASSERT_TRUE(QDir().mkpath(path("config/Vardolin")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[Dispositivi]\nCOM1=" + path("no-such-port").toLocal8Bit() + "\n");
    }

    void TearDown() override
    {
        for (QProcess* p : m_running) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
    }

    QString path(const QString& relative) const { return QDir(m_root.path()).filePath(relative); }
    QString socketPath() const { return path("run/telvox.socket"); }

    Result run(const QStringList& args, const QProcessEnvironment& env)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(TELVOX_EXE, args);
        Result r;
        if (!p.waitForFinished(20000)) {
            ADD_FAILURE() << "telvox " << args.join(' ').toStdString() << " did not end";
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -p.exitCode() - 1000;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    Result run(const QStringList& args) { return run(args, m_env); }

    // Starts the Telvox that keeps running and waits until it listens.
    QProcess* startFirst()
    {
        auto* p = new QProcess;
        m_running.push_back(p);
        p->setProcessEnvironment(m_env);
        p->start(TELVOX_EXE, {});
        EXPECT_TRUE(p->waitForStarted(10000));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return listening(socketPath()) || p->state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(p->state(), QProcess::Running) << p->readAllStandardError().toStdString();
        return p;
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_env;
    std::vector<QProcess*> m_running;
};

TEST_F(SecondStartTest, OptionsAnswerWithoutAWindow)
{
    struct Case
    {
        const char* name;
        QStringList args;
        int exitCode;
        QString outStart;
        QString errStart;
    };
    const Case cases[] = {
        {"version", {"--version"}, 0, "Telvox 1.0\n", ""},
        {"help", {"--help"}, 0, "Uso: telvox", ""},
        {"unknown option", {"--dial"}, 2, "", "telvox: opzione non riconosciuta: --dial"},
        {"two numbers", {"06", "12"}, 2, "", "telvox: un solo numero alla volta"},
    };
    // Without a display: options need none.
    QProcessEnvironment env = m_env;
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.args, env);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Nothing expected means nothing at all on that channel.
        EXPECT_TRUE(c.outStart.isEmpty() ? r.out.isEmpty() : r.out.startsWith(c.outStart)) << r.out.toStdString();
        EXPECT_TRUE(c.errStart.isEmpty() ? r.err.isEmpty() : r.err.startsWith(c.errStart)) << r.err.toStdString();
    }
    EXPECT_EQ(run({"--version"}, env).out, "Telvox 1.0\n");
}

TEST_F(SecondStartTest, WithoutADisplayItSaysSoInOneLine)
{
    struct Case
    {
        const char* name;
        std::map<QString, QString> set;
        QString err;
    };
    const Case cases[] = {
        {"nothing set",
         {},
         "telvox: nessuno schermo grafico disponibile (DISPLAY e WAYLAND_DISPLAY non sono impostate).\n"},
        {"xcb asked for",
         {{"QT_QPA_PLATFORM", "xcb"}},
         "telvox: nessuno schermo X11 disponibile (DISPLAY non è impostata).\n"},
        // A display that is named but not there: Qt's own abort is replaced.
        {"display not there",
         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":65000"}},
         "telvox: impossibile collegarsi allo schermo grafico :65000.\n"},
        {"platform plugin missing",
         {{"QT_QPA_PLATFORM", "nosuch"}},
         "telvox: impossibile avviare l'interfaccia grafica: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = m_env;
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        for (const auto& [name, value] : c.set)
            env.insert(name, value);
        const Result r = run({"0612345"}, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << "one line: " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(socketPath())) << "no socket left behind";
    }
}

TEST_F(SecondStartTest, ASecondStartHandsOverAndEnds)
{
    QProcess* first = startFirst();
    for (const QStringList& args : {QStringList{}, QStringList{"tel:"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Result second = run(args);
        EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
        EXPECT_EQ(first->state(), QProcess::Running);
    }
}

TEST_F(SecondStartTest, ASocketLeftByAKilledTelvoxDoesNotBlockTheNextStart)
{
    QProcess* crashed = startFirst();
    ::kill(static_cast<pid_t>(crashed->processId()), SIGKILL);
    ASSERT_TRUE(crashed->waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(socketPath())) << "a killed Telvox leaves its socket";

    // The next start takes over the socket and is the running Telvox...
    QProcess* next = startFirst();
    // ...which a further start then reaches.
    const Result third = run({});
    EXPECT_EQ(third.exitCode, 0) << third.err.toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
}

} // namespace
} // namespace telvox
