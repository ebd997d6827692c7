// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace telvox::test {

// One of Debian's CardDAV servers on 127.0.0.1, on a free port, with its
// storage in a temporary folder: Radicale with a user and password
// (htpasswd, bcrypt unless lightweight) and an address book "/USER/book/", or Xandikos
// (no authentication of its own) with "/USER/contacts/addressbook/". Stopped by pid
// when the object goes, however the test ends.
class CardDavServer
{
public:
    enum Kind { Radicale, Xandikos };

    static constexpr const char* kUser = "ufficio";
    static constexpr const char* kPassword = "segreto 1";

    explicit CardDavServer(Kind kind);
    ~CardDavServer();
    CardDavServer(const CardDavServer&) = delete;
    CardDavServer& operator=(const CardDavServer&) = delete;

    // Starts the server and waits until it answers; failures are reported
    // to the running test. Also after stop(), on the same port and storage.
    bool start();
    // SIGTERM to its pid, SIGKILL when it does not end within a deadline.
    void stop();
    // SIGKILL at once, as a server that dies.
    void kill();

    // For timings only, set before start(); tests keep the defaults. Radicale
    // then keeps the password in plain text instead of bcrypt, whose check on
    // every request would outweigh the client, and runs on a storage of its
    // own (a subclass of its multifilesystem storage) without fsync and
    // without the scans of the whole address book that each new card costs
    // (duplicate UIDs, cache sweeps), which make filling it quadratic. Both
    // clients of a benchmark face the same server.
    void setLightweight(bool lightweight) { m_lightweight = lightweight; }

    Kind kind() const { return m_kind; }
    bool hasPassword() const { return m_kind == Radicale; }
    QUrl root() const;
    QUrl addressBook() const;

    // A request made with curl, as another CardDAV client would: returns
    // the HTTP status (0 when curl failed) and fills body when given.
    int curl(const QByteArray& method, const QUrl& url, const QByteArray& data = {},
             const QList<QByteArray>& headers = {}, QByteArray* body = nullptr) const;

private:
    bool prepare();

    Kind m_kind;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_prepared = false;
    bool m_lightweight = false;
    QProcess m_process;
};

} // namespace telvox::test
