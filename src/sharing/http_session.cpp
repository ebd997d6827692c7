// SPDX-License-Identifier: MIT
#include "sharing/http_session.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>

namespace telvox::sharing {

namespace {

int defaultPort(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// How often a request under way looks whether it was cancelled.
constexpr std::chrono::milliseconds kCancelPoll{50};

bool isRedirect(int status)
{
    // 300 and 304 are not followed and come back as ordinary responses.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

HttpSession::HttpSession(QUrl origin, QString user, QString password)
    : m_origin(std::move(origin)), m_manager(std::make_unique<QNetworkAccessManager>())
{
    // The Basic header is built once, and only if user or password is non-empty.
    if (!user.isEmpty() || !password.isEmpty())
        m_authorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    // Redirects are followed here, so that credentials stay with the origin.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // sendOnce owns each reply through a unique_ptr, so Qt must not delete replies as well.
    m_manager->setAutoDeleteReplies(false);
}

HttpSession::~HttpSession() = default;

bool HttpSession::sameOrigin(const QUrl& url) const
{
    return url.scheme() == m_origin.scheme() && url.host().compare(m_origin.host(), Qt::CaseInsensitive) == 0 &&
           defaultPort(url) == defaultPort(m_origin);
}

bool HttpSession::plainAllowedFor(const QUrl& url) const
{
    return m_plainAllowed || IsLoopbackHost(url.host());
}

// Credentials go only while every hop so far has stayed on the origin; once a hop leaves it, they
// are not sent again, even if a later hop comes back. With maxRedirects 5, five redirects are
// followed, and a redirect answering the sixth request gives TooManyRedirects.
HttpResponse HttpSession::send(const HttpRequest& request)
{
    HttpRequest current = request;
    bool credentials = sameOrigin(current.url);
    for (int hop = 0;; ++hop) {
        HttpResponse response = sendOnce(current, credentials);
        if (response.failure != HttpFailure::None || !isRedirect(response.status))
            return response;
        if (hop >= m_limits.maxRedirects) {
            response.failure = HttpFailure::TooManyRedirects;
            return response;
        }
        // The Location header was kept in the body's place by sendOnce.
        const QUrl next = current.url.resolved(QUrl::fromEncoded(response.body, QUrl::TolerantMode));
        if (!next.isValid() || (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https"))) {
            response.failure = HttpFailure::Unreachable;
            response.detail = QStringLiteral("reindirizzamento non valido");
            return response;
        }
        credentials = credentials && sameOrigin(next);
        // A 303 turns the request into a GET without a body. Other redirects repeat the method and
        // body, so a PROPFIND or REPORT survives a 301, 302, 307 or 308.
        if (response.status == 303) {
            current.method = "GET";
            current.body.clear();
        }
        current.url = next;
    }
}

// Sends one request without following redirects and blocks in a local event loop until the reply
// finishes or is aborted. Abort causes are checked before reply->error(), so each one is reported
// as itself rather than as a generic failure.
HttpResponse HttpSession::sendOnce(const HttpRequest& request, bool withCredentials)
{
    HttpResponse response;
    response.finalUrl = request.url;
    if (cancelled()) {
        response.failure = HttpFailure::Cancelled;
        return response;
    }
    // Checked on every hop, since send calls sendOnce once per hop, so a redirect to plain http is
    // also refused.
    if (request.url.scheme() != QLatin1String("https") && !plainAllowedFor(request.url)) {
        response.failure = HttpFailure::PlainRefused;
        return response;
    }

    QNetworkRequest net(request.url);
    net.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    net.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The transfer timeout fires when no data moves for that long, and the deadline timer below
    // caps the whole request.
    net.setTransferTimeout(static_cast<int>(m_limits.requestDeadline.count()));
    for (const auto& [name, value] : request.headers)
        net.setRawHeader(name, value);
    if (withCredentials && !m_authorization.isEmpty())
        net.setRawHeader("Authorization", m_authorization);

    QNetworkReply* reply = m_manager->sendCustomRequest(net, request.method, request.body);
    std::unique_ptr<QNetworkReply> owner(reply);
    QEventLoop loop;
    bool tooLarge = false;
    bool timedOut = false;
    QByteArray untrusted;

    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // total is the announced size and is -1 when unknown. The reply is aborted as soon as either
    // the received or the announced size exceeds the limit.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > m_limits.maxResponseBytes || total > m_limits.maxResponseBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // Errors are ignored only if all of them are trust-chain errors and the leaf's SHA-256 hex
    // fingerprint is in m_accepted. Otherwise untrusted records the fingerprint, or "?" when there
    // is none, for the caller, and the reply fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        const QList<QSslCertificate> chain = reply->sslConfiguration().peerCertificateChain();
        const QByteArray fingerprint =
            chain.isEmpty() ? QByteArray() : chain.first().digest(QCryptographicHash::Sha256).toHex();
        bool onlyTrust = true;
        for (const QSslError& error : errors) {
            // A name mismatch or an expired certificate is not made good by
            // accepting a fingerprint.
            switch (error.error()) {
            case QSslError::SelfSignedCertificate:
            case QSslError::SelfSignedCertificateInChain:
            case QSslError::UnableToGetLocalIssuerCertificate:
            case QSslError::UnableToVerifyFirstCertificate:
            case QSslError::UnableToGetIssuerCertificate:
            case QSslError::CertificateUntrusted:
                break;
            default:
                onlyTrust = false;
            }
        }
        if (onlyTrust && !fingerprint.isEmpty() && m_accepted.contains(fingerprint))
            reply->ignoreSslErrors();
        else
            untrusted = fingerprint.isEmpty() ? QByteArray("?") : fingerprint;
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(m_limits.requestDeadline);
    QTimer cancelPoll;
    bool stopped = false;
    // Cancellation is polled only when a cancel source is set.
    if (m_cancel != nullptr) {
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (cancelled()) {
                stopped = true;
                reply->abort();
            }
        });
        cancelPoll.start(kCancelPoll);
    }
    // A reply that has already finished would not send finished again, and loop.exec() would then
    // run until the deadline.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    cancelPoll.stop();

    // The status is read before the failure checks, so even a failed response carries any status
    // the reply had.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.status = status.isValid() ? status.toInt() : 0;
    if (stopped) {
        response.failure = HttpFailure::Cancelled;
        return response;
    }
    if (tooLarge) {
        response.failure = HttpFailure::TooLarge;
        return response;
    }
    // An OperationCanceledError with no flag set above is reported as a timeout; Qt's transfer
    // timeout ends a reply with that error.
    if (timedOut || reply->error() == QNetworkReply::OperationCanceledError) {
        response.failure = HttpFailure::Timeout;
        return response;
    }
    if (!untrusted.isEmpty()) {
        response.failure = HttpFailure::Certificate;
        response.certificateSha256 = untrusted;
        response.detail = reply->errorString();
        return response;
    }
    // Status 0 means no HTTP answer arrived at all.
    if (response.status == 0) {
        response.failure = HttpFailure::Unreachable;
        response.detail = reply->errorString();
        return response;
    }
    // Only 401 means the credentials: a 403 also refuses one operation
    // (a token no longer valid, a collection that cannot be made).
    if (response.status == 401) {
        response.failure = HttpFailure::Unauthorized;
        return response;
    }
    // The ETag is kept for every answer that gets this far, redirects included.
    response.etag = reply->rawHeader("ETag");
    if (isRedirect(response.status)) {
        // For a redirect the body holds the Location header, which send reads.
        response.body = reply->rawHeader("Location");
        return response;
    }
    response.body = reply->readAll();
    // Catches a body over the limit that downloadProgress did not stop.
    if (response.body.size() > m_limits.maxResponseBytes) {
        response.body.clear();
        response.failure = HttpFailure::TooLarge;
    }
    return response;
}

} // namespace telvox::sharing
