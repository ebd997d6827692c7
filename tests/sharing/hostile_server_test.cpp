// SPDX-License-Identifier: MIT
// Servers that answer too much, too slowly or elsewhere: the sync gives up
// within its bounds and the book stays whole.
#include "desk.h"
#include "sharing/carddav_client.h"
#include "sharing/sync_state.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace telvox::sharing {
namespace {

using test::Desk;

// A server on 127.0.0.1 that answers every request with what respond()
// does to the socket; it keeps the head of each request it read.
class FakeServer
{
public:
    using Respond = std::function<void(QTcpSocket* socket, const QByteArray& head)>;

    explicit FakeServer(Respond respond) : m_respond(std::move(respond))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end);
                    buffer->clear();
                    m_heads.append(head);
                    m_respond(socket, head);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        return QUrl(QStringLiteral("http://%1:%2/ufficio/book/").arg(host).arg(m_server.serverPort()));
    }
    const QList<QByteArray>& heads() const { return m_heads; }

private:
    QTcpServer m_server;
    Respond m_respond;
    QList<QByteArray> m_heads;
};

SyncSettings settingsFor(const QUrl& collection)
{
    SyncSettings settings;
    settings.collection = collection;
    settings.user = QStringLiteral("ufficio");
    settings.password = QStringLiteral("segreto");
    settings.limits.requestDeadline = std::chrono::seconds(2);
    settings.limits.maxResponseBytes = 4 * 1024 * 1024;
    return settings;
}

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
             socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                           "Content-Length: 52428800\r\n\r\n");
             const QByteArray chunk(1024 * 1024, 'x');
             for (int i = 0; i < 50; ++i)
                 socket->write(chunk);
         },
         SyncFailure::TooLarge},
        {"50 MB without a length",
         [](QTcpSocket* socket, const QByteArray&) {
             socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nConnection: close\r\n\r\n");
             const QByteArray chunk(1024 * 1024, '<');
             for (int i = 0; i < 50; ++i)
                 socket->write(chunk);
             socket->disconnectFromHost();
         },
         SyncFailure::TooLarge},
        {"a byte now and then",
         [](QTcpSocket* socket, const QByteArray&) {
             socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Length: 100000\r\n\r\n<");
             auto* drip = new QTimer(socket);
             QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
             drip->start(100);
         },
         SyncFailure::Timeout},
        {"no answer at all", [](QTcpSocket*, const QByteArray&) {}, SyncFailure::Timeout},
        {"not an address book",
         [](QTcpSocket* socket, const QByteArray&) {
             socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Length: 9\r\n\r\n<<<&&&>>>");
         },
         SyncFailure::Protocol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(c.respond);
        Desk desk(settingsFor(server.url()));
        desk.document().addContactLine("Rossi;Mario;06 1234");
        const LocalSnapshot before = SnapshotOf(desk.book());
        const SyncOutcome outcome = desk.sync();
        EXPECT_EQ(outcome.failure, c.want) << SyncFailureText(outcome).toStdString();
        EXPECT_EQ(SnapshotOf(desk.book()), before);
        EXPECT_FALSE(std::filesystem::exists(desk.directory() / kSyncStateFileName));
    }
}

TEST(HostileServerTest, CredentialsDoNotFollowARedirectToAnotherHost)
{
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
    ASSERT_FALSE(origin.heads().isEmpty());
    ASSERT_FALSE(elsewhere.heads().isEmpty());
    EXPECT_TRUE(origin.heads().first().contains("Authorization: Basic"));
    for (const QByteArray& head : elsewhere.heads())
        EXPECT_FALSE(head.contains("Authorization")) << head.toStdString();
}

TEST(HostileServerTest, PlainHttpGoesOnlyToThisMachineUnlessConfirmed)
{
    HttpSession session(QUrl(QStringLiteral("http://192.0.2.1/")), {}, {});
    const HttpResponse refused = session.send({"PROPFIND", QUrl(QStringLiteral("http://192.0.2.1/")), {}, {}});
    EXPECT_EQ(refused.failure, HttpFailure::PlainRefused);
    EXPECT_TRUE(session.plainAllowedFor(QUrl(QStringLiteral("http://localhost:5232/"))));
    EXPECT_TRUE(session.plainAllowedFor(QUrl(QStringLiteral("http://[::1]:5232/"))));
    session.setPlainHttpAllowed(true);
    EXPECT_TRUE(session.plainAllowedFor(QUrl(QStringLiteral("http://192.0.2.1/"))));
}

} // namespace
} // namespace telvox::sharing
