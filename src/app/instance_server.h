// SPDX-License-Identifier: MIT
#pragma once

#include "instance_request.h"

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace telvox {

// The running Telvox's end of the per-user socket: takes one request line per
// connection, answers "ok" (or "no" for a line it does not understand) and
// passes the request on after the sender has its answer, so the later start
// ends at once even while a call's message box is open here.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const InstanceRequest&)>;

    explicit InstanceServer(QString socketPath, QObject* parent = nullptr);
    ~InstanceServer() override;

    enum class Claim {
        Listening,  // this Telvox is the one that takes requests from now on
        HandedOver, // another Telvox started meanwhile and took `request`
        Failed,     // no socket: this Telvox runs on its own
    };

    // Takes the socket, under a lock file so that two starts at once cannot
    // both listen. A socket left by a Telvox that crashed is removed; one
    // where a Telvox answers gets `request` instead.
    Claim claim(const InstanceRequest& request);

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    QString socketPath() const { return m_socketPath; }

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    Handler m_handler;
};

} // namespace telvox
