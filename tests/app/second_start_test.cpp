// SPDX-License-Identifier: MIT
// The real telvox program started as a user (or the desktop) starts it:
// options, no display, and a second start beside a running one, also after
// the running one was killed.
#include "temp_env.h"
#include "throwaway_user.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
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
        // A runtime folder is the user's alone, as the session manager makes it.
        ASSERT_EQ(::chmod(QFile::encodeName(path("run")).constData(), 0700), 0);
        m_socketPath = path("run/telvox.socket");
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
    QString socketPath() const { return m_socketPath; }

    Result run(const QStringList& args, const QProcessEnvironment& env)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        if (m_user)
            p.setChildProcessModifier([user = m_user] { user->becomeInChild(); });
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

    // Starts a Telvox that keeps running.
    QProcess* startRunning(const QStringList& args)
    {
        auto* p = new QProcess;
        m_running.push_back(p);
        p->setProcessEnvironment(m_env);
        if (m_user)
            p->setChildProcessModifier([user = m_user] { user->becomeInChild(); });
        p->start(TELVOX_EXE, args);
        return p;
    }

    // Starts the Telvox that keeps running and waits until it listens.
    QProcess* startFirst()
    {
        QProcess* p = startRunning({});
        EXPECT_TRUE(p->waitForStarted(10000));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return listening(socketPath()) || p->state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(p->state(), QProcess::Running) << p->readAllStandardError().toStdString();
        return p;
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_env;
    QString m_socketPath;
    std::vector<QProcess*> m_running;
    // Set: Telvox runs as this user instead of the test's.
    const test::ThrowawayUser* m_user = nullptr;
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

// An ordinary user's Telvox without a runtime folder (after su, in some
// remote sessions, under cron) shares /tmp with a stranger, another real user
// who was there first. Root passes every permission check, so Telvox runs as
// a throw-away ordinary user here.
class SharedTmpStartTest : public SecondStartTest
{
protected:
    void SetUp() override
    {
        SecondStartTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make throw-away users";
        m_victim = std::make_unique<test::ThrowawayUser>();
        m_stranger = std::make_unique<test::ThrowawayUser>();
        ASSERT_TRUE(m_victim->problem().empty()) << m_victim->problem();
        ASSERT_TRUE(m_stranger->problem().empty()) << m_stranger->problem();
        m_user = m_victim.get();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.path().toStdString()))
            ASSERT_EQ(::lchown(entry.path().c_str(), m_victim->uid(), m_victim->gid()), 0);
        ASSERT_EQ(::chown(QFile::encodeName(m_root.path()).constData(), m_victim->uid(), m_victim->gid()), 0);
        m_env.remove("XDG_RUNTIME_DIR");
        m_env.insert("TMPDIR", "/tmp");
        m_env.insert("HOME", m_root.path());
        m_oldName = "/tmp/telvox-" + std::to_string(m_victim->uid()) + ".socket";
        m_folder = "/tmp/telvox-" + std::to_string(m_victim->uid());
        m_socketPath = QString::fromStdString(m_folder + "/telvox.socket");
    }

    void TearDown() override
    {
        SecondStartTest::TearDown();
        if (m_folder.empty())
            return;
        std::error_code ignored;
        for (const std::string& name : {m_folder, m_folder + "-real", m_oldName, m_oldName + ".lock"})
            std::filesystem::remove_all(name, ignored);
    }

    // Waits until the process has written `text` to standard error.
    static bool saysOnStandardError(QProcess* p, const QString& text, QString& err)
    {
        return QTest::qWaitFor(
                   [&] {
                       err += QString::fromUtf8(p->readAllStandardError());
                       return err.contains(text) || p->state() == QProcess::NotRunning;
                   },
                   20000) &&
               err.contains(text);
    }

    std::unique_ptr<test::ThrowawayUser> m_victim;
    std::unique_ptr<test::ThrowawayUser> m_stranger;
    std::string m_oldName; // where the socket lay before it had a folder
    std::string m_folder;
};

TEST_F(SharedTmpStartTest, AStrangersSocketAndFifoLockDoNotStopTheHandOff)
{
    // The stranger listens at the socket's old name and puts a FIFO at its
    // lock's name.
    test::StrangerSocket stranger(*m_stranger, m_oldName);
    ASSERT_TRUE(stranger.listening());
    const std::string lock = m_oldName + ".lock";
    ASSERT_EQ(m_stranger->run([&lock] { return ::mkfifo(lock.c_str(), 0666); }), 0);

    QProcess* first = startFirst();
    struct stat st = {};
    ASSERT_EQ(::lstat(m_folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, m_victim->uid());
    EXPECT_EQ(st.st_mode, S_IFDIR | 0700) << "a private folder";

    // A later start hands its number over instead of opening a second Telvox.
    const Result second = run({"0612345"});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(QString::fromUtf8(first->readAllStandardError()).contains("impossibile aprire il canale"));
    EXPECT_FALSE(stranger.received()) << "the number reached the stranger";
}

TEST_F(SharedTmpStartTest, AFolderTheStrangerMadeFirstIsRefused)
{
    struct Case
    {
        const char* name;
        bool link; // the folder's name is a link to the stranger's folder
    };
    for (const Case& c : {Case{"a folder open to all", false}, Case{"a link to it", true}}) {
        SCOPED_TRACE(c.name);
        const std::string made = c.link ? m_folder + "-real" : m_folder;
        ASSERT_EQ(m_stranger->run([&] {
            if (::mkdir(made.c_str(), 0777) != 0 || ::chmod(made.c_str(), 0777) != 0)
                return 1;
            return c.link && ::symlink(made.c_str(), m_folder.c_str()) != 0 ? 2 : 0;
        }),
                  0);
        test::StrangerSocket stranger(*m_stranger, made + "/telvox.socket");
        ASSERT_TRUE(stranger.listening());

        // The start neither hands the number over there nor listens there:
        // it says so at once and runs on its own.
        QProcess* p = startRunning({"0612345"});
        QString err;
        EXPECT_TRUE(saysOnStandardError(p, "impossibile aprire il canale per gli avvii successivi", err))
            << err.toStdString();
        EXPECT_EQ(p->state(), QProcess::Running);
        EXPECT_FALSE(stranger.received()) << "the number reached the stranger";
        struct stat st = {};
        ASSERT_EQ(::stat(m_folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, m_stranger->uid()) << "the folder is left as it was";
        EXPECT_EQ(st.st_mode, S_IFDIR | 0777);

        p->kill();
        p->waitForFinished(10000);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        std::filesystem::remove_all(made, ignored);
    }
}

} // namespace
} // namespace telvox
