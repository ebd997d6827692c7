// SPDX-License-Identifier: MIT
// The hand-off between a later start (the plain POSIX client) and the running
// Telvox (the Qt local server), over real Unix sockets in a temporary folder.
#include "instance_client.h"
#include "instance_server.h"

#include "temp_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

#include <sys/socket.h>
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
    struct Case
    {
        const char* name;
        std::string runtimeDir;
        std::string tmpDir;
        std::string want;
    };
    const Case cases[] = {
        {"runtime folder", dir, "", dir + "/telvox.socket"},
        {"no runtime folder", "", "", "/tmp/telvox-" + uid + ".socket"},
        {"runtime folder missing", dir + "/gone", "/var/tmp", "/var/tmp/telvox-" + uid + ".socket"},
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
    bool called = false;
    server.setHandler([&called](const InstanceRequest&) { called = true; });
    EXPECT_EQ(handOff({Kind::Call, std::string(81, '1')}), HandOff::NoAnswer);
    QCoreApplication::processEvents(); // what a taken request would have queued
    EXPECT_FALSE(called);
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

} // namespace
} // namespace telvox
