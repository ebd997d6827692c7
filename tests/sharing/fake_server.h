// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/sync_engine.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace telvox::test {

// A server on 127.0.0.1 that answers every request with what respond() does
// to the socket. It reads each request whole (head and, by Content-Length,
// body) and keeps it.
class FakeServer
{
public:
    using Respond = std::function<void(QTcpSocket* socket, const QByteArray& request)>;

    // Listens on a loopback port chosen by the system. A failure is recorded against the running
    // test, but construction still finishes.
    explicit FakeServer(Respond respond) : m_respond(std::move(respond))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // Loops because one newConnection signal can stand for several pending sockets.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each connection gets its own buffer, shared with its readyRead handler. It holds
                // bytes that do not yet form a whole request, so a request split across reads is
                // still handled.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // Loops so that several complete requests arriving in one read are each
                    // answered, in order.
                    while (takeRequest(socket, *buffer)) {
                    }
                });
                // With the socket as the handlers' context object, the handlers go away when the
                // socket is deleted after disconnecting.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        // The path is always "/ufficio/book/". The host can be changed, for example to
        // "localhost", so the URL names another host while still reaching this same server.
        return QUrl(QStringLiteral("http://%1:%2/ufficio/book/").arg(host).arg(m_server.serverPort()));
    }
    // Every request read, head and body.
    const QList<QByteArray>& requests() const { return m_requests; }

private:
    bool takeRequest(QTcpSocket* socket, QByteArray& buffer)
    {
        // The head ends at the first blank line. Until that line arrives, the request is
        // incomplete.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        qsizetype length = 0;
        // The header name is matched case-insensitively. A missing header means a body length of
        // 0, and when the header repeats, the last one wins.
        for (const QByteArray& line : buffer.left(end).split('\n')) {
            if (line.trimmed().toLower().startsWith("content-length:"))
                length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        // Example: a head whose blank line starts at index 100, with "Content-Length: 9", needs
        // 100 + 4 + 9 = 113 bytes before the request is taken.
        const qsizetype size = end + 4 + length;
        if (buffer.size() < size)
            return false;
        const QByteArray request = buffer.left(size);
        buffer.remove(0, size);
        // Recorded before the responder runs, so requests() also lists requests that the responder
        // leaves unanswered.
        m_requests.append(request);
        m_respond(socket, request);
        return true;
    }

    QTcpServer m_server;
    Respond m_respond;
    QList<QByteArray> m_requests;
};

// How a desk syncs with the fake server's address book.
inline sharing::SyncSettings FakeServerSettings(const QUrl& collection, std::chrono::milliseconds requestDeadline)
{
    sharing::SyncSettings settings;
    settings.collection = collection;
    settings.user = QStringLiteral("ufficio");
    // A fixed password that the fake server never checks.
    settings.password = QStringLiteral("segreto");
    settings.limits.requestDeadline = requestDeadline;
    return settings;
}

} // namespace telvox::test
