// SPDX-License-Identifier: MIT
#pragma once

#include "app/instance_request.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;

namespace telvox {

// The running Telvox's end of the per-user socket: takes one request line per
// connection, answers "ok" (or "no" for a line it does not understand) and
// passes the request on after the sender has its answer, so the later start
// ends at once even while a call's message box is open here.
//
// It answers only processes of this user. A connection whose line has not
// arrived yet is held, at most kMaxConnections at once, each dropped after
// kReadTimeoutMs without a whole line; further ones are closed at once. It
// keeps listening whatever accepting a connection runs into, such as a
// process out of descriptors.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const InstanceRequest&)>;

    static constexpr int kMaxConnections = 8;
    static constexpr int kReadTimeoutMs = 5000;

    explicit InstanceServer(QString socketPath, QObject* parent = nullptr);
    ~InstanceServer() override;

    enum class Claim {
        Listening,  // this Telvox is the one that takes requests from now on
        HandedOver, // another Telvox started meanwhile and took `request`
        Failed,     // no socket: this Telvox runs on its own
    };

    // Takes the socket, under a lock file so that two starts at once cannot
    // both listen. The socket's folder must be a private folder of this user
    // (made when missing). A socket left by a Telvox that crashed is
    // replaced; one where a Telvox answers gets `request` instead.
    Claim claim(const InstanceRequest& request);

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    QString socketPath() const { return m_socketPath; }

private:
    bool listen(const std::string& path);
    void acceptConnections();
    void handle(int fd);
    void take(int fd);
    void deliver(const std::optional<InstanceRequest>& request);
    void readRequest(QLocalSocket* socket);

    QString m_socketPath;
    int m_listenFd = -1;
    // The socket file this server made: only that one is removed at the end.
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QSocketNotifier* m_notifier = nullptr;
    int m_connections = 0;
    Handler m_handler;
};

} // namespace telvox
