// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>

namespace telvox::sharing {

// Why a request to the address book server failed.
enum class HttpFailure {
    None,
    Unreachable,  // no connection (refused, unknown host, dropped)
    Unauthorized, // 401/403 on a request that carried credentials
    Certificate,  // TLS certificate not trusted by the system nor accepted by the user
    PlainRefused, // plain HTTP to a host other than this machine, not confirmed
    TooLarge,     // the response passed the size bound
    Timeout,      // the response did not finish within the time bound
    TooManyRedirects,
    Cancelled, // the session was told to stop
};

struct HttpRequest
{
    QByteArray method;
    QUrl url;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct HttpResponse
{
    HttpFailure failure = HttpFailure::None;
    int status = 0; // the HTTP status when the server answered
    QByteArray body;
    QByteArray etag;              // the ETag header, as sent
    QUrl finalUrl;                // where the answer came from, after redirects
    QString detail;               // the network error text, for the user
    QByteArray certificateSha256; // hex, for HttpFailure::Certificate

    bool ok() const { return failure == HttpFailure::None && status >= 200 && status < 300; }
};

// The bounds and trust of one session.
struct HttpLimits
{
    qint64 maxResponseBytes = 32LL * 1024 * 1024;
    std::chrono::milliseconds requestDeadline{60000};
    int maxRedirects = 5;
};

// Blocking HTTP requests to one address book server, for a sync that runs on
// a thread of its own: each call waits in a local event loop for its answer,
// bounded in size and time. Credentials go only to the origin (scheme, host
// and port) of the server address; a redirect to another origin is followed
// without them. Plain HTTP goes only to this machine unless allowed.
class HttpSession
{
public:
    HttpSession(QUrl origin, QString user, QString password);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    void setLimits(const HttpLimits& limits) { m_limits = limits; }
    const HttpLimits& limits() const { return m_limits; }
    // Certificates the user accepted, as hex SHA-256 fingerprints of the
    // server's own certificate.
    void setAcceptedCertificates(QSet<QByteArray> fingerprints) { m_accepted = std::move(fingerprints); }
    // Plain HTTP to another machine was confirmed by the user.
    void setPlainHttpAllowed(bool allowed) { m_plainAllowed = allowed; }
    // Once *cancel is set (from any thread), the request under way is
    // abandoned and every further one fails at once with Cancelled.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

    HttpResponse send(const HttpRequest& request);

    // True when url may be reached without TLS: a loopback address, or the
    // user confirmed plain HTTP.
    bool plainAllowedFor(const QUrl& url) const;

private:
    HttpResponse sendOnce(const HttpRequest& request, bool withCredentials);
    bool sameOrigin(const QUrl& url) const;
    bool cancelled() const { return m_cancel != nullptr && m_cancel->load(); }

    QUrl m_origin;
    QByteArray m_authorization;
    HttpLimits m_limits;
    QSet<QByteArray> m_accepted;
    bool m_plainAllowed = false;
    const std::atomic_bool* m_cancel = nullptr;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

// True for localhost and the loopback addresses.
bool IsLoopbackHost(const QString& host);

} // namespace telvox::sharing
