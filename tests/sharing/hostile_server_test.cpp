// SPDX-License-Identifier: MIT
// Servers that answer too much, too slowly or elsewhere: the sync gives up
// within its bounds and the book stays whole.
#include "desk.h"
#include "fake_server.h"
#include "sharing/carddav_client.h"
#include "sharing/sync_state.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace telvox::sharing {
namespace {

using test::Desk;
using test::FakeServer;

// The two-second request deadline keeps the timeout cases short. The 4 MiB response cap is what
// the 50 MB answers exceed.
SyncSettings settingsFor(const QUrl& collection)
{
    SyncSettings settings = test::FakeServerSettings(collection, std::chrono::seconds(2));
    settings.limits.maxResponseBytes = 4 * 1024 * 1024;
    return settings;
}

// One hostile behaviour: how the server answers, and which failure the sync must report for it.
struct Case
{
    const char* name;
    FakeServer::Respond respond;
    SyncFailure want;
};

TEST(HostileServerTest, TooMuchOrTooSlowIsBoundedAndTheBookStaysWhole)
{
    const Case cases[] = {
        {"50 MB",
         [](QTcpSocket* socket, const QByteArray&) {
             // Announces 50 × 1024 × 1024 bytes and then sends that many, twelve and a half times
             // the 4 MiB cap.
             socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                           "Content-Length: 52428800\r\n\r\n");
             const QByteArray chunk(1024 * 1024, 'x');
             for (int i = 0; i < 50; ++i)
                 socket->write(chunk);
         },
         SyncFailure::TooLarge},
        {"50 MB without a length",
         [](QTcpSocket* socket, const QByteArray&) {
             // With no Content-Length, the body ends only when the connection closes. The size can
             // then only be found too large by counting bytes as they arrive.
             socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nConnection: close\r\n\r\n");
             const QByteArray chunk(1024 * 1024, '<');
             for (int i = 0; i < 50; ++i)
                 socket->write(chunk);
             socket->disconnectFromHost();
         },
         SyncFailure::TooLarge},
        {"a byte now and then",
         [](QTcpSocket* socket, const QByteArray&) {
             // Announces 100000 bytes but sends one space every 100 ms, so the full answer would
             // take about 10000 seconds. The expected Timeout shows that a steady trickle of data
             // does not keep the request alive.
             socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Length: 100000\r\n\r\n<");
             // The timer is a child of the socket, so it stops and is deleted along with the
             // socket.
             auto* drip = new QTimer(socket);
             QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
             drip->start(100);
         },
         SyncFailure::Timeout},
        {"no answer at all", [](QTcpSocket*, const QByteArray&) {}, SyncFailure::Timeout},
        {"not an address book",
         [](QTcpSocket* socket, const QByteArray&) {
             // The status line and length are valid, but the body is not XML.
             socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Length: 9\r\n\r\n<<<&&&>>>");
         },
         SyncFailure::Protocol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh server and desk, so nothing carries over from one case to the
        // next.
        FakeServer server(c.respond);
        Desk desk(settingsFor(server.url()));
        desk.document().addContactLine("Rossi;Mario;06 1234");
        const LocalSnapshot before = SnapshotOf(desk.book());
        const SyncOutcome outcome = desk.sync();
        EXPECT_EQ(outcome.failure, c.want) << SyncFailureText(outcome).toStdString();
        // The book must be unchanged, and no sync state file may be written, after any of these
        // failures.
        EXPECT_EQ(SnapshotOf(desk.book()), before);
        EXPECT_FALSE(std::filesystem::exists(desk.directory() / kSyncStateFileName));
    }
}

TEST(HostileServerTest, CredentialsDoNotFollowARedirectToAnotherHost)
{
    // The redirect target refuses everything with 401, so whatever it receives is recorded and
    // then turned away.
    FakeServer elsewhere([](QTcpSocket* socket, const QByteArray&) {
        socket->write("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
    });
    const QUrl target = elsewhere.url(QStringLiteral("localhost"));
    FakeServer origin([target](QTcpSocket* socket, const QByteArray&) {
        socket->write("HTTP/1.1 301 Moved Permanently\r\nLocation: " + target.toEncoded() +
                      "\r\nContent-Length: 0\r\n\r\n");
    });
    HttpSession session(origin.url(), QStringLiteral("ufficio"), QStringLiteral("segreto"));
    CardDavClient client(session);
    client.discover(origin.url());
    ASSERT_FALSE(origin.requests().isEmpty());
    // A request reaching the second server proves that the redirect was followed.
    ASSERT_FALSE(elsewhere.requests().isEmpty());
    EXPECT_TRUE(origin.requests().first().contains("Authorization: Basic"));
    for (const QByteArray& request : elsewhere.requests())
        EXPECT_FALSE(request.contains("Authorization")) << request.toStdString();
}

TEST(HostileServerTest, PlainHttpGoesOnlyToThisMachineUnlessConfirmed)
{
    HttpSession session(QUrl(QStringLiteral("http://192.0.2.1/")), {}, {});
    const HttpResponse refused = session.send({"PROPFIND", QUrl(QStringLiteral("http://192.0.2.1/")), {}, {}});
    EXPECT_EQ(refused.failure, HttpFailure::PlainRefused);
    EXPECT_TRUE(session.plainAllowedFor(QUrl(QStringLiteral("http://localhost:5232/"))));
    EXPECT_TRUE(session.plainAllowedFor(QUrl(QStringLiteral("http://[::1]:5232/"))));
    // Explicit consent lifts the refusal for any host.
    session.setPlainHttpAllowed(true);
    EXPECT_TRUE(session.plainAllowedFor(QUrl(QStringLiteral("http://192.0.2.1/"))));
}

} // namespace
} // namespace telvox::sharing
