// SPDX-License-Identifier: MIT
// The hand-off between a later start (the plain POSIX client) and the running
// Telvox (the Qt local server), over real Unix sockets in a temporary folder.
#include "app/instance_client.h"
#include "app/instance_server.h"

#include "app/instance_access.h"
#include "temp_env.h"
#include "throwaway_user.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace telvox {
namespace {

using Kind = InstanceRequest::Kind;

TEST(InstanceRequestTest, TravelsAsOneLine)
{
    const InstanceRequest requests[] = {
        {Kind::Show, ""},
        {Kind::Call, "+39 06 1234"},
        {Kind::Refuse, "Nessun numero da chiamare."},
    };
    for (const InstanceRequest& request : requests) {
        SCOPED_TRACE(request.text);
        const std::string line = EncodeRequest(request);
        ASSERT_TRUE(line.ends_with('\n'));
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_EQ(DecodeRequest(std::string_view(line).substr(0, line.size() - 1)), request);
    }
}

TEST(InstanceRequestTest, TakesEveryCharacterATelephoneNumberHolds)
{
    for (const std::string number : {"+39 (06) 123-45.67/8", "*31#0612", "06,,,12#"}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(DecodeRequest("call\t" + number), (InstanceRequest{Kind::Call, number}));
    }
}

TEST(InstanceRequestTest, RefusesLinesItDoesNotKnow)
{
    const std::string lines[] = {
        "",
        "show ",
        "Show",
        "call",
        "call\t",
        "call\t   ",
        "call\t" + std::string(81, '1'),
        "call\t06\x01"
        "12",
        "refuse\t",
        "dial\t12",
        // Only what a telephone number holds reaches the dial pad.
        "call\t06;ATDT0990,,,",
        "call\t0612a",
        "call\t06 P 12",
        "call\t06%2012",
        "call\t06\xff"
        "12",
        "call\t06\xe2\x80\xae"
        "21", // U+202E, right-to-left override
        "call\t\xc3\xa9",
        std::string(kMaxRequestLine + 1, 'x'),
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(DecodeRequest(line), std::nullopt);
    }
}

TEST(InstanceSocketTest, LivesInTheUsersRuntimeFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const std::string dir = runtime.path().toStdString();
    const std::string uid = std::to_string(::getuid());
    ASSERT_EQ(::mkdir((dir + "/shared").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir + "/shared").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dir.c_str(), (dir + "/link").c_str()), 0);
    struct Case
    {
        const char* name;
        std::string runtimeDir;
        std::string tmpDir;
        std::string want;
    };
    const Case cases[] = {
        {"runtime folder", dir, "", dir + "/telvox.socket"},
        {"no runtime folder", "", "", "/tmp/telvox-" + uid + "/telvox.socket"},
        {"runtime folder missing", dir + "/gone", "/var/tmp", "/var/tmp/telvox-" + uid + "/telvox.socket"},
        // As after su: a folder others may enter, or a link, is not private.
        {"runtime folder others may enter", dir + "/shared", "", "/tmp/telvox-" + uid + "/telvox.socket"},
        {"runtime folder is a link", dir + "/link", "", "/tmp/telvox-" + uid + "/telvox.socket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvReader env = [&c](const char* name) {
            return std::string(name) == "XDG_RUNTIME_DIR" ? c.runtimeDir
                   : std::string(name) == "TMPDIR"        ? c.tmpDir
                                                          : std::string();
        };
        EXPECT_EQ(InstanceSocketPath(env), c.want);
    }
}

class InstanceHandOff : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string path() const { return QDir(m_dir.path()).filePath("telvox.socket").toStdString(); }

    // Runs the blocking client on its own thread while this thread serves.
    HandOff handOff(const InstanceRequest& request, int timeoutMs = 10000)
    {
        auto result = std::async(std::launch::async, [p = path(), request, timeoutMs] {
            return HandToRunningInstance(p, request, timeoutMs);
        });
        EXPECT_TRUE(QTest::qWaitFor(
            [&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
        return result.get();
    }

    // A socket listening at path() that nobody reads from; -1 on failure.
    int listenWithoutReading(int backlog)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return -1;
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path().c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, backlog) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // A socket file as a Telvox that crashed leaves it: bound, then closed.
    void leaveStaleSocket()
    {
        const int fd = listenWithoutReading(1);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_TRUE(QFile::exists(QString::fromStdString(path())));
    }

    QTemporaryDir m_dir;
};

TEST_F(InstanceHandOff, NoTelvoxThereMeansNoInstance)
{
    EXPECT_EQ(HandToRunningInstance(path(), {}), HandOff::NoInstance);
    leaveStaleSocket();
    EXPECT_EQ(HandToRunningInstance(path(), {}), HandOff::NoInstance);
}

TEST_F(InstanceHandOff, TheRunningTelvoxTakesEachRequestAfterAnswering)
{
    InstanceServer server(QString::fromStdString(path()));
    ASSERT_EQ(server.claim({}), InstanceServer::Claim::Listening);
    std::vector<InstanceRequest> received;
    server.setHandler([&received](const InstanceRequest& request) { received.push_back(request); });

    const InstanceRequest requests[] = {{Kind::Call, "06 1234"}, {Kind::Show, ""}, {Kind::Refuse, "No."}};
    for (const InstanceRequest& request : requests) {
        SCOPED_TRACE(request.text);
        EXPECT_EQ(handOff(request), HandOff::Delivered);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000));
        EXPECT_EQ(received.back(), request);
        received.clear();
    }
}

TEST_F(InstanceHandOff, ALineTheServerDoesNotKnowIsNotTaken)
{
    InstanceServer server(QString::fromStdString(path()));
    ASSERT_EQ(server.claim({}), InstanceServer::Claim::Listening);
    std::vector<InstanceRequest> taken;
    server.setHandler([&taken](const InstanceRequest& request) { taken.push_back(request); });
    EXPECT_EQ(handOff({Kind::Call, std::string(81, '1')}), HandOff::NoAnswer);
    // A request that follows is taken after anything the first one queued.
    const InstanceRequest next{Kind::Call, "0612345"};
    EXPECT_EQ(handOff(next), HandOff::Delivered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.empty(); }, 5000));
    EXPECT_EQ(taken, std::vector<InstanceRequest>{next});
}

TEST_F(InstanceHandOff, ASocketLeftByACrashDoesNotBlockTheNextStart)
{
    leaveStaleSocket();
    InstanceServer server(QString::fromStdString(path()));
    ASSERT_EQ(server.claim({}), InstanceServer::Claim::Listening);
    std::optional<InstanceRequest> received;
    server.setHandler([&received](const InstanceRequest& request) { received = request; });
    EXPECT_EQ(handOff({Kind::Call, "12"}), HandOff::Delivered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.has_value(); }, 5000));
}

TEST_F(InstanceHandOff, ATelvoxThatDoesNotAnswerIsReported)
{
    // Listening, but never reading: as a Telvox stopped in a debugger.
    const int fd = listenWithoutReading(4);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(HandToRunningInstance(path(), {Kind::Call, "12"}, 200), HandOff::NoAnswer);
    ::close(fd);
}

TEST_F(InstanceHandOff, ClosingTheServerRemovesItsSocket)
{
    {
        InstanceServer server(QString::fromStdString(path()));
        ASSERT_EQ(server.claim({}), InstanceServer::Claim::Listening);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path())));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path())));
}

// What a claim in a child process came to, as its exit status.
int claimInChild(const std::string& path)
{
    InstanceServer server(QString::fromStdString(path));
    switch (server.claim({})) {
    case InstanceServer::Claim::Listening:
        return 0;
    case InstanceServer::Claim::HandedOver:
        return 1;
    case InstanceServer::Claim::Failed:
        break;
    }
    return 2;
}
constexpr int kListening = 0;
constexpr int kFailed = 2;
constexpr int kKilledByAlarm = 128 + SIGALRM;

mode_t modeOf(const std::string& path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(InstanceFolderTest, OnlyARealFolderOfOnesOwnThatNobodyElseMayEnter)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string base = root.path().toStdString();
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> make; // nothing: missing
        bool taken;
    };
    const Case cases[] = {
        {"missing: made", nullptr, true},
        {"own, no access for others", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, true},
        {"others may enter", [](const std::string& p) { ::mkdir(p.c_str(), 0711); }, false},
        {"the group may write", [](const std::string& p) { ::mkdir(p.c_str(), 0770); }, false},
        {"a link to a private folder",
         [&base](const std::string& p) {
             ::mkdir((base + "/target").c_str(), 0700);
             ::symlink((base + "/target").c_str(), p.c_str());
         },
         false},
        {"a file", [](const std::string& p) { ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0600)); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = base + "/f" + std::to_string(++n);
        if (c.make) {
            ::umask(0);
            c.make(dir);
            ::umask(022);
        }
        const mode_t before = modeOf(dir);
        EXPECT_EQ(MakePrivateFolder(dir), c.taken);
        if (c.taken)
            EXPECT_EQ(modeOf(dir), S_IFDIR | 0700);
        else
            EXPECT_EQ(modeOf(dir), before) << "a refused folder is left as it was";
        EXPECT_EQ(IsPrivateFolder(dir), c.taken);
    }
}

TEST_F(InstanceHandOff, WhatLiesAtTheLockIsNeverFollowedOrWaitedOn)
{
    const std::string lock = path() + ".lock";
    const std::string outside = QDir(m_dir.path()).filePath("outside").toStdString();
    struct Case
    {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ::mkfifo(lock.c_str(), 0600); }},
        {"a link to a file", [&] { ::symlink(outside.c_str(), lock.c_str()); }},
        {"a link to nothing", [&] { ::symlink((outside + "-gone").c_str(), lock.c_str()); }},
        {"a folder", [&] { ::mkdir(lock.c_str(), 0700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile(QString::fromStdString(outside)).remove();
        ASSERT_TRUE(QFile(QString::fromStdString(outside)).open(QIODevice::WriteOnly));
        c.make();
        // In a child: a claim that blocks is ended by the alarm, not CTest.
        const std::string p = path();
        EXPECT_EQ(test::WaitForChild(test::StartChild([&p] { return claimInChild(p); }, 20)), kFailed);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path()))) << "nobody listens";
        EXPECT_EQ(QFileInfo(QString::fromStdString(outside)).size(), 0) << "the link's target is untouched";
        EXPECT_FALSE(QFile::exists(QString::fromStdString(outside + "-gone"))) << "no file made through a link";
        ::unlink(lock.c_str());
        ::rmdir(lock.c_str());
    }
}

TEST_F(InstanceHandOff, AHugeLockFileIsNotRead)
{
    // 1 GiB without a line end, sparse: the disk holds nothing of it.
    const std::string lock = path() + ".lock";
    const int fd = ::open(lock.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    const std::string p = path();
    const int status = test::WaitForChild(test::StartChild(
        [&p] {
            rusage before = {};
            ::getrusage(RUSAGE_SELF, &before);
            const int claim = claimInChild(p);
            rusage after = {};
            ::getrusage(RUSAGE_SELF, &after);
            // ru_maxrss is in KiB: far less than the file's size was taken.
            if (after.ru_maxrss - before.ru_maxrss > 64 * 1024)
                return 10;
            return claim;
        },
        20));
    EXPECT_EQ(status, kListening) << "10: the lock file was read into memory";
}

// Descriptors open in this process.
int openDescriptors()
{
    return static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

TEST_F(InstanceHandOff, AFloodOfIdleConnectionsNeverCostsTheSocket)
{
    InstanceServer server(QString::fromStdString(path()));
    ASSERT_EQ(server.claim({}), InstanceServer::Claim::Listening);
    std::optional<InstanceRequest> received;
    server.setHandler([&received](const InstanceRequest& request) { received = request; });
    const int baseline = openDescriptors();

    struct Case
    {
        const char* name;
        int spareDescriptors; // 0: the usual limit
    };
    // With too few descriptors left, accepting fails the way it does once a
    // flood has used them up.
    const Case cases[] = {{"descriptors to spare", 0}, {"out of descriptors", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int report[2];
        int done[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path().c_str());
        // A process of the same user opens a thousand connections, sends
        // nothing and keeps them open until told to stop. While the queue
        // is full it tries again, for two seconds at most: a server that
        // stops accepting ends the flood early.
        const pid_t flood = test::StartChild(
            [&] {
                ::close(report[0]);
                ::close(done[1]);
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                int open = 0;
                while (open < 1000 && std::chrono::steady_clock::now() < giveUp) {
                    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                    if (fd < 0)
                        break;
                    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
                        ++open;
                        continue;
                    }
                    const bool queueFull = errno == EAGAIN;
                    ::close(fd);
                    if (!queueFull)
                        break;
                    ::poll(nullptr, 0, 1);
                }
                if (::write(report[1], &open, sizeof(open)) != sizeof(open))
                    return 1;
                char stop = 0;
                return ::read(done[0], &stop, 1) == 1 ? 0 : 2;
            },
            60);
        ::close(report[1]);
        ::close(done[0]);

        rlimit usual = {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &usual), 0);
        if (c.spareDescriptors > 0) {
            rlimit tight = usual;
            tight.rlim_cur = static_cast<rlim_t>(openDescriptors() + c.spareDescriptors);
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        }
        int opened = 0;
        // The flood is served by this thread's event loop while it waits.
        const bool reported = QTest::qWaitFor(
            [&] {
                pollfd p{report[0], POLLIN, 0};
                return ::poll(&p, 1, 0) == 1;
            },
            30000);
        // Counted with the usual limit back: counting needs a descriptor too.
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);
        const int held = openDescriptors();
        ASSERT_TRUE(reported);
        ASSERT_EQ(::read(report[0], &opened, sizeof(opened)), static_cast<ssize_t>(sizeof(opened)));
        ::close(report[0]);
        EXPECT_GT(opened, InstanceServer::kMaxConnections) << "the flood got through to the server";
        EXPECT_LE(held, baseline + InstanceServer::kMaxConnections + 2) << "connections held at once are bounded";
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path()))) << "the socket file stays";

        ASSERT_EQ(::write(done[1], "x", 1), 1);
        ::close(done[1]);
        EXPECT_EQ(test::WaitForChild(flood), 0);
        // Once the flood has gone, a later start is served again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return openDescriptors() <= baseline; }, 20000));
        received.reset();
        EXPECT_EQ(handOff({Kind::Call, "0612345"}), HandOff::Delivered);
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.has_value(); }, 5000));
    }
}

// The same code acting against, or as, a second real user: root passes every
// permission check, so it takes somebody else to show what others can do.
class InstanceSecondUser : public InstanceHandOff
{
protected:
    void SetUp() override
    {
        InstanceHandOff::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make a throw-away second user";
        m_stranger = std::make_unique<test::ThrowawayUser>();
        ASSERT_TRUE(m_stranger->problem().empty()) << m_stranger->problem();
        // A shared temporary folder like /tmp: anyone may create, the sticky
        // bit keeps others from removing what is not theirs.
        ASSERT_TRUE(m_sharedRoot.isValid());
        ASSERT_EQ(::chmod(m_sharedRoot.path().toLocal8Bit().constData(), 0755), 0);
        m_shared = QDir(m_sharedRoot.path()).filePath("tmp").toStdString();
        ASSERT_EQ(::mkdir(m_shared.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(m_shared.c_str(), 01777), 0);
    }

    std::string sharedPath(const std::string& name) const { return m_shared + "/" + name; }

    std::unique_ptr<test::ThrowawayUser> m_stranger;
    QTemporaryDir m_sharedRoot;
    std::string m_shared;
};

TEST_F(InstanceSecondUser, AFolderSomeoneElseMadeFirstIsRefusedAtOnce)
{
    // What the stranger leaves at the name of this user's folder, with a
    // FIFO at the lock's name and a listening socket of its own inside.
    struct Case
    {
        const char* name;
        mode_t mode;
        bool link; // the name is a link to the stranger's folder
    };
    const Case cases[] = {
        {"a folder open to all", 0777, false},
        {"a private folder", 0700, false},
        {"a link to a folder open to all", 0777, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = sharedPath("telvox-" + std::to_string(++n));
        const std::string made = c.link ? folder + "-real" : folder;
        ASSERT_EQ(m_stranger->run([&] {
            if (::mkdir(made.c_str(), 0700) != 0 || ::mkfifo((made + "/telvox.socket.lock").c_str(), 0666) != 0 ||
                (c.link && ::symlink(made.c_str(), folder.c_str()) != 0))
                return 1;
            return 0;
        }),
                  0);
        const std::string socket = folder + "/telvox.socket";
        test::StrangerSocket stranger(*m_stranger, made + "/telvox.socket");
        ASSERT_TRUE(stranger.listening());
        ASSERT_EQ(m_stranger->run([&] { return ::chmod(made.c_str(), c.mode); }), 0);

        // As root and as an ordinary user: neither claims nor hands over there.
        test::ThrowawayUser victim;
        ASSERT_TRUE(victim.problem().empty()) << victim.problem();
        EXPECT_EQ(test::WaitForChild(test::StartChild([&] { return claimInChild(socket); }, 20)), kFailed);
        EXPECT_EQ(victim.run([&] { return claimInChild(socket); }, 20), kFailed);
        EXPECT_EQ(HandToRunningInstance(socket, {Kind::Call, "0612345"}, 2000), HandOff::NoInstance);
        EXPECT_EQ(victim.run([&] {
            return static_cast<int>(HandToRunningInstance(socket, {Kind::Call, "06"}, 2000));
        }),
                  static_cast<int>(HandOff::NoInstance));
        EXPECT_FALSE(stranger.received()) << "nothing reached the stranger's socket";
    }
}

TEST_F(InstanceSecondUser, AServerOfAnotherUserIsNotSpokenTo)
{
    // The stranger's listening socket ends up as this user's own socket file
    // in this user's private folder: only the server's credentials tell.
    const std::string strangers = sharedPath("strangers");
    ASSERT_EQ(m_stranger->run([&] { return ::mkdir(strangers.c_str(), 0755); }), 0);
    test::StrangerSocket stranger(*m_stranger, strangers + "/telvox.socket");
    ASSERT_TRUE(stranger.listening());
    ASSERT_EQ(::rename((strangers + "/telvox.socket").c_str(), path().c_str()), 0);
    ASSERT_EQ(::lchown(path().c_str(), ::geteuid(), ::getegid()), 0);
    ASSERT_EQ(::chmod(path().c_str(), 0600), 0);

    EXPECT_EQ(HandToRunningInstance(path(), {Kind::Call, "0612345"}, 2000), HandOff::NoInstance);
    EXPECT_FALSE(stranger.received());
    // What a start then does: it replaces the socket and listens itself.
    InstanceServer server(QString::fromStdString(path()));
    EXPECT_EQ(server.claim({}), InstanceServer::Claim::Listening);
}

TEST_F(InstanceSecondUser, AClientOfAnotherUserIsNotAnswered)
{
    InstanceServer server(QString::fromStdString(path()));
    ASSERT_EQ(server.claim({}), InstanceServer::Claim::Listening);
    std::vector<InstanceRequest> taken;
    server.setHandler([&taken](const InstanceRequest& request) { taken.push_back(request); });
    // As if the folder and the socket were open to all.
    ASSERT_EQ(::chmod(m_dir.path().toLocal8Bit().constData(), 0711), 0);
    ASSERT_EQ(::chmod(path().c_str(), 0666), 0);

    const std::string p = path();
    // 0: connected, sent, and got no answer; 1: answered; 2: not connected.
    const int status = m_stranger->run([&p] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", p.c_str());
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            return 2;
        const char line[] = "call\t0612345\n";
        if (::send(fd, line, sizeof(line) - 1, MSG_NOSIGNAL) < 0)
            return 0; // already closed
        char reply[8];
        return ::recv(fd, reply, sizeof(reply), 0) > 0 ? 1 : 0;
    });
    EXPECT_EQ(status, 0);

    // This user is still served, and only this user: the stranger's request,
    // sent first, would have been taken first.
    ASSERT_EQ(::chmod(m_dir.path().toLocal8Bit().constData(), 0700), 0);
    const InstanceRequest own{Kind::Call, "0612345"};
    EXPECT_EQ(handOff(own), HandOff::Delivered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.empty(); }, 5000));
    EXPECT_EQ(taken, std::vector<InstanceRequest>{own});
}

} // namespace
} // namespace telvox
