// SPDX-License-Identifier: MIT
#include "instance_server.h"

#include "instance_client.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace telvox {

namespace {
// A sender that says nothing is dropped after this long.
constexpr int kReadTimeoutMs = 5000;
} // namespace

InstanceServer::InstanceServer(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer()
{
    // Closing removes the socket file, so the next start does not even try it.
    m_server->close();
}

InstanceServer::Claim InstanceServer::claim(const InstanceRequest& request)
{
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(5000))
        return Claim::Failed;
    const std::string path = m_socketPath.toStdString();
    switch (HandToRunningInstance(path, request)) {
    case HandOff::Delivered:
        return Claim::HandedOver;
    case HandOff::NoAnswer:
        return Claim::Failed;
    case HandOff::NoInstance:
        break;
    }
    // Nobody answers there: what is left is a dead Telvox's socket.
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath) ? Claim::Listening : Claim::Failed;
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void InstanceServer::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > static_cast<qint64>(kMaxRequestLine))
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(static_cast<qint64>(kMaxRequestLine) + 2);
    std::optional<InstanceRequest> request;
    if (line.endsWith('\n'))
        request = DecodeRequest(line.chopped(1).toStdString());
    // One request per connection: whatever else comes is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(request ? "ok\n" : "no\n");
    socket->flush();
    socket->disconnectFromServer();
    if (request && m_handler) {
        // After this slot has returned: the handler may open a modal box.
        QTimer::singleShot(0, this, [this, r = *request] {
            if (m_handler)
                m_handler(r);
        });
    }
}

} // namespace telvox
