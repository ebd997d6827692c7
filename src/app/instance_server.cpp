// SPDX-License-Identifier: MIT
#include "app/instance_server.h"

#include "app/instance_access.h"
#include "app/instance_client.h"
#include "app/instance_lock.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace telvox {

namespace {
// How long a start waits for another start that holds the lock.
constexpr int kLockWaitMs = 5000;
// Connections the kernel keeps waiting for accept.
constexpr int kBacklog = 16;
// After accept failed for want of descriptors or memory, the next try.
constexpr int kAcceptRetryMs = 200;
} // namespace

InstanceServer::InstanceServer(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{}

InstanceServer::~InstanceServer()
{
    if (m_listenFd < 0)
        return;
    delete m_notifier;
    // Removing the socket file tells the next start there is nobody to ask;
    // a file that is no longer this server's is left alone.
    const QByteArray path = QFile::encodeName(m_socketPath);
    struct stat st = {};
    if (::lstat(path.constData(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(path.constData());
    ::close(m_listenFd);
}

InstanceServer::Claim InstanceServer::claim(const InstanceRequest& request)
{
    if (m_listenFd >= 0)
        return Claim::Listening;
    const std::string path = QFile::encodeName(m_socketPath).toStdString();
    if (!MakePrivateFolder(ParentFolder(path)))
        return Claim::Failed;
    InstanceLock lock(path + ".lock");
    if (!lock.tryLock(kLockWaitMs))
        return Claim::Failed;
    switch (HandToRunningInstance(path, request)) {
    case HandOff::Delivered:
        return Claim::HandedOver;
    case HandOff::NoAnswer:
        return Claim::Failed;
    case HandOff::NoInstance:
        break;
    }
    return listen(path) ? Claim::Listening : Claim::Failed;
}

bool InstanceServer::listen(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // Nobody answers there: what is left is a dead Telvox's socket, in a
    // folder that only this user can write to.
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    struct stat st = {};
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::lstat(path.c_str(), &st) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceServer::acceptConnections);
    return true;
}

void InstanceServer::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            handle(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory: the connection waits in the queue and
        // the socket keeps listening; accepting resumes a moment later.
        m_notifier->setEnabled(false);
        QTimer::singleShot(kAcceptRetryMs, m_notifier, [notifier = m_notifier] { notifier->setEnabled(true); });
        return;
    }
}

void InstanceServer::handle(int fd)
{
    // Another user's process is not answered, nor read from.
    if (!PeerIsThisUser(fd)) {
        ::close(fd);
        return;
    }
    // A later start sends its line right after connecting, so the line is
    // usually there already: it is answered at once and holds nothing.
    char buffer[kMaxRequestLine + 2];
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        const auto end = std::string_view(buffer, static_cast<std::size_t>(n)).find('\n');
        if (end != std::string_view::npos) {
            // Taken off the socket: closing it unread would reset the reply.
            const ssize_t taken = ::recv(fd, buffer, end + 1, MSG_DONTWAIT);
            std::optional<InstanceRequest> request;
            if (taken == static_cast<ssize_t>(end + 1))
                request = DecodeRequest(std::string_view(buffer, end));
            const std::string_view reply = request ? "ok\n" : "no\n";
            if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
                request.reset(); // the sender cannot know it was taken
            ::close(fd);
            deliver(request);
            return;
        }
    }
    // Gone already, too long a line, or one connection too many: closed, so
    // a flood of idle connections costs nothing lasting.
    if (n == 0 || n >= static_cast<ssize_t>(sizeof(buffer)) || m_connections >= kMaxConnections) {
        ::close(fd);
        return;
    }
    take(fd);
}

void InstanceServer::deliver(const std::optional<InstanceRequest>& request)
{
    if (request && m_handler) {
        // After this slot has returned: the handler may open a modal box.
        QTimer::singleShot(0, this, [this, r = *request] {
            if (m_handler)
                m_handler(r);
        });
    }
}

void InstanceServer::take(int fd)
{
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return;
    }
    ++m_connections;
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    QTimer::singleShot(kReadTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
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
    deliver(request);
}

} // namespace telvox
