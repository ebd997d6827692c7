// SPDX-License-Identifier: MIT
#include "sharing/carddav_client.h"

#include "sharing/dav_xml.h"

#include <QSet>

#include <map>
#include <optional>

namespace telvox::sharing {

namespace {

// 207 Multi-Status is the answer every PROPFIND and REPORT here must get; any other status means
// the server did not answer the question asked.
constexpr int kMultistatus = 207;
// Rounds of one sync-collection whose answers the server truncated: a
// server that never ends its listing is not followed for ever.
constexpr int kMaxSyncRounds = 1000;

QPair<QByteArray, QByteArray> header(const char* name, const QByteArray& value)
{
    return {QByteArray(name), value};
}

// Every DAV request here carries an XML body. A null depth leaves the Depth header out, as
// makeAddressBook does for MKCOL.
HttpRequest davRequest(const QByteArray& method, const QUrl& url, const QByteArray& body, const char* depth)
{
    HttpRequest request{method, url, body, {}};
    request.headers.append(header("Content-Type", "application/xml; charset=utf-8"));
    if (depth != nullptr)
        request.headers.append(header("Depth", depth));
    return request;
}

// Makes collection paths comparable whether or not the server writes the trailing slash:
// "/books/a" and "/books/a/" both become "/books/a/". It is used to drop duplicate books and to
// spot a collection's own response in a listing.
QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Keeps the failure, status and ETag of an answer that cannot be used, but drops its body. A 2xx
// status becomes 0 so that callers cannot take it for success: for example, a 200 to a PROPFIND is
// reported as status 0.
HttpResponse protocolError(const HttpResponse& response)
{
    HttpResponse error = response;
    error.body.clear();
    if (error.status >= 200 && error.status < 300)
        error.status = 0; // answered, but not with what was asked
    return error;
}

} // namespace

QUrl UrlForPath(const QUrl& base, const QString& path)
{
    QUrl url = base;
    url.setPath(path, QUrl::DecodedMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// For example, W/"abc" gives "abc", and a strong "abc" is returned unchanged.
QByteArray MatchableEtag(const QByteArray& etag)
{
    return etag.startsWith("W/") ? etag.mid(2) : etag;
}

HttpResponse CardDavClient::propfind(const QUrl& url, int depth, const QByteArray& body)
{
    // Any depth other than 0 is sent as "1"; infinite depth is never requested.
    return m_session.send(davRequest("PROPFIND", url, body, depth == 0 ? "0" : "1"));
}

// Steps run in order: well-known address, context, principal, home set, then a listing of the home
// set. Address books found at any step are kept, and duplicates are dropped by their slash-ended
// path.
CardDavClient::Discovery CardDavClient::discover(const QUrl& server)
{
    Discovery result;
    QUrl context = server;
    if (context.path().isEmpty())
        context.setPath(QStringLiteral("/"));
    const QByteArray principalBody =
        PropfindBody({"current-user-principal", "resourcetype", "displayname"}, {"addressbook-home-set"});

    // The well-known address is tried only for a bare host (path empty or "/"). A server URL that
    // has a path is used as the context as it stands.
    if (context.path() == QLatin1String("/")) {
        const HttpResponse wellKnown =
            propfind(UrlForPath(context, QStringLiteral("/.well-known/carddav")), 0, principalBody);
        // A TooLarge answer from the well-known address does not end discovery, which then carries
        // on at the root. Any other failure ends discovery with that response.
        if (wellKnown.failure != HttpFailure::None && wellKnown.failure != HttpFailure::TooLarge) {
            result.error = wellKnown;
            return result;
        }
        // finalUrl is the URL reached after the session followed redirects, so a well-known
        // address that redirects to /dav/ moves the context there. A non-207 answer leaves the
        // context at "/".
        if (wellKnown.status == kMultistatus)
            context = wellKnown.finalUrl;
    }

    HttpResponse answer = propfind(context, 0, principalBody);
    if (answer.status != kMultistatus) {
        result.error = protocolError(answer);
        return result;
    }
    Multistatus status = ParseMultistatus(answer.body);
    QSet<QString> seen;
    // The context path stands in for the principal when no current-user-principal comes back.
    QString principal = context.path(QUrl::FullyDecoded);
    QString home;
    // The context itself may be an address book. For the principal and the home set, the last
    // non-empty value in the answer wins.
    for (const DavResource& resource : status.resources) {
        if (resource.isAddressBook && !seen.contains(withSlash(resource.path))) {
            seen.insert(withSlash(resource.path));
            result.books.push_back({UrlForPath(context, resource.path), resource.displayName});
        }
        if (!resource.principal.isEmpty())
            principal = resource.principal;
        if (!resource.homeSet.isEmpty())
            home = resource.homeSet;
    }

    // When no home set is known, the principal is asked for one. If there is still none, the
    // principal's own path is used as the home.
    if (home.isEmpty()) {
        answer = propfind(UrlForPath(context, principal), 0, PropfindBody({}, {"addressbook-home-set"}));
        // Only a transport failure ends discovery here. A non-207 answer parses to no resources,
        // and the principal then serves as the home.
        if (answer.failure != HttpFailure::None) {
            result.error = answer;
            return result;
        }
        status = ParseMultistatus(answer.body);
        for (const DavResource& resource : status.resources) {
            if (!resource.homeSet.isEmpty())
                home = resource.homeSet;
        }
        if (home.isEmpty())
            home = principal;
    }

    // Depth 1 lists the home itself and its direct children.
    answer = propfind(UrlForPath(context, home), 1, PropfindBody({"resourcetype", "displayname"}, {}));
    if (answer.status != kMultistatus) {
        // If the home cannot be listed but earlier steps already found books, discovery still
        // succeeds with those books.
        if (!result.books.empty()) {
            result.ok = true;
            return result;
        }
        result.error = protocolError(answer);
        return result;
    }
    status = ParseMultistatus(answer.body);
    for (const DavResource& resource : status.resources) {
        if (resource.isAddressBook && !seen.contains(withSlash(resource.path))) {
            seen.insert(withSlash(resource.path));
            result.books.push_back({UrlForPath(context, resource.path), resource.displayName});
        }
    }
    result.ok = true;
    return result;
}

// Sends a sync-collection REPORT. An empty token asks for every member, and only then is the
// listing complete. While the server marks its answer truncated, the REPORT is sent again with the
// newest token, and all rounds are merged into one listing.
Listing CardDavClient::syncCollection(const QUrl& collection, const QString& token)
{
    Listing listing;
    // Members in the order first seen; a later round's word on a member
    // replaces an earlier one.
    std::vector<QString> order;
    // Keyed by decoded path. std::map sorts its keys, so order keeps the order in which paths
    // first appeared.
    std::map<QString, std::optional<RemoteCard>> members; // nothing: removed
    QString current = token;
    for (int round = 0;; ++round) {
        // The first round sends the caller's token; each later round sends the token from the
        // round before.
        const HttpResponse answer = m_session.send(davRequest("REPORT", collection, SyncCollectionBody(current), "0"));
        if (answer.failure != HttpFailure::None) {
            listing.error = answer;
            return listing;
        }
        // Once a round has succeeded, a later non-207 answer is only an error. On the first round,
        // a 403 or 409 whose body names valid-sync-token, sent with a non-empty token, sets
        // tokenInvalid so that the caller can start again with an empty token. Any other 4xx or
        // 5xx sets unsupported, and listEtags can be used instead.
        if (answer.status != kMultistatus) {
            listing.error = protocolError(answer);
            if (round > 0)
                return listing;
            if (!token.isEmpty() && (answer.status == 403 || answer.status == 409) &&
                answer.body.contains("valid-sync-token"))
                listing.tokenInvalid = true;
            else
                listing.unsupported = answer.status >= 400 && answer.status < 600;
            return listing;
        }
        const Multistatus status = ParseMultistatus(answer.body);
        if (!status.valid) {
            listing.error = protocolError(answer);
            return listing;
        }
        // The collection's own response carries only the 507 truncation status; it is not a
        // member.
        const QString self = withSlash(collection.path(QUrl::FullyDecoded));
        bool truncated = false;
        for (const DavResource& resource : status.resources) {
            if (withSlash(resource.path) == self) {
                // The server gave only part of the changes; its token leads
                // to the rest.
                truncated = truncated || resource.status == 507;
                continue;
            }
            // try_emplace creates the entry only the first time a path appears; later rounds
            // overwrite it. A card listed in round 1 and answered with 404 in round 2 ends up in
            // removed.
            auto [member, added] = members.try_emplace(resource.path);
            if (added)
                order.push_back(resource.path);
            // A 404 marks the card as removed since the token. Any other status, including 0 for a
            // propstat-only response, counts as present with its ETag. data stays empty until
            // multiget.
            if (resource.status == 404)
                member->second.reset();
            else
                member->second = RemoteCard{resource.path, resource.etag, {}};
        }
        listing.syncToken = status.syncToken;
        if (!truncated)
            break;
        // Stops when the server makes no progress: no token, the same token again, or
        // kMaxSyncRounds rounds. The error then carries the 207 turned into status 0 by
        // protocolError.
        if (status.syncToken.isEmpty() || status.syncToken == current || round + 1 >= kMaxSyncRounds) {
            listing.error = protocolError(answer);
            return listing;
        }
        current = status.syncToken;
    }
    for (const QString& path : order) {
        // Every path in order is already a key, so operator[] inserts nothing here.
        const std::optional<RemoteCard>& member = members[path];
        if (member)
            listing.present.push_back(*member);
        else
            listing.removed.push_back(path);
    }
    // An incremental sync lists only changes, so members it does not mention are not gone.
    listing.complete = token.isEmpty();
    listing.ok = true;
    return listing;
}

// Depth-1 PROPFIND of getetag, for servers without sync-collection. It yields no sync token, and
// its result counts as complete.
Listing CardDavClient::listEtags(const QUrl& collection)
{
    Listing listing;
    const HttpResponse answer = propfind(collection, 1, PropfindBody({"getetag", "resourcetype"}, {}));
    if (answer.status != kMultistatus) {
        listing.error = protocolError(answer);
        return listing;
    }
    const Multistatus status = ParseMultistatus(answer.body);
    if (!status.valid) {
        listing.error = protocolError(answer);
        return listing;
    }
    const QString self = withSlash(collection.path(QUrl::FullyDecoded));
    for (const DavResource& resource : status.resources) {
        // Skips the collection itself, any sub-collection and any member answered with 404.
        if (withSlash(resource.path) == self || resource.isCollection || resource.status == 404)
            continue;
        listing.present.push_back({resource.path, resource.etag, {}});
    }
    listing.complete = true;
    listing.ok = true;
    return listing;
}

// paths are decoded and are turned into percent-encoded href paths on the collection's server. The
// answers come back as paths decoded by HrefPath.
Fetched CardDavClient::multiget(const QUrl& collection, const std::vector<QString>& paths)
{
    Fetched fetched;
    QList<QByteArray> hrefs;
    hrefs.reserve(static_cast<qsizetype>(paths.size()));
    for (const QString& path : paths)
        hrefs.append(UrlForPath(collection, path).path(QUrl::FullyEncoded).toUtf8());
    const HttpResponse answer = m_session.send(davRequest("REPORT", collection, MultigetBody(hrefs), "1"));
    if (answer.failure != HttpFailure::None) {
        fetched.error = answer;
        return fetched;
    }
    if (answer.status != kMultistatus) {
        // Without multiget: the cards one by one.
        for (const QString& path : paths) {
            const HttpResponse card = get(UrlForPath(collection, path));
            if (card.status == 404 || card.status == 410) {
                fetched.missing.push_back(path);
            } else if (card.ok()) {
                fetched.cards.push_back({path, card.etag, card.body});
            } else {
                fetched.error = protocolError(card);
                return fetched;
            }
        }
        fetched.ok = true;
        return fetched;
    }
    const Multistatus status = ParseMultistatus(answer.body);
    if (!status.valid) {
        fetched.error = protocolError(answer);
        return fetched;
    }
    // Records which paths the server answered. A requested path it leaves out is counted missing,
    // because the two are compared as decoded paths.
    QSet<QString> answered;
    for (const DavResource& resource : status.resources) {
        answered.insert(resource.path);
        // Status 0 means the response had no status of its own and carried its data in a propstat.
        // A card is kept only if it came with address-data; a response with a 404 status, for
        // example, goes to missing.
        if ((resource.status == 0 || resource.status == 200) && !resource.addressData.isEmpty())
            fetched.cards.push_back({resource.path, resource.etag, resource.addressData});
        else
            fetched.missing.push_back(resource.path);
    }
    for (const QString& path : paths) {
        if (!answered.contains(path))
            fetched.missing.push_back(path);
    }
    fetched.ok = true;
    return fetched;
}

HttpResponse CardDavClient::get(const QUrl& url)
{
    HttpRequest request{"GET", url, {}, {}};
    // Accept asks the server for vCard text.
    request.headers.append(header("Accept", "text/vcard"));
    return m_session.send(request);
}

// Depth-0 PROPFIND that returns the first non-empty getetag. It returns an empty value on a
// non-207 answer or when no ETag comes back, so WriteResult::etag can be empty.
QByteArray CardDavClient::etagOf(const QUrl& url)
{
    const HttpResponse answer = propfind(url, 0, PropfindBody({"getetag"}, {}));
    if (answer.status != kMultistatus)
        return {};
    const Multistatus status = ParseMultistatus(answer.body);
    for (const DavResource& resource : status.resources) {
        if (!resource.etag.isEmpty())
            return resource.etag;
    }
    return {};
}

WriteResult CardDavClient::put(const QUrl& url, const QByteArray& card, const QByteArray& ifMatch)
{
    HttpRequest request{"PUT", url, card, {}};
    request.headers.append(header("Content-Type", "text/vcard; charset=utf-8"));
    // If-None-Match: * makes the server refuse the PUT if a card already exists at url. If-Match
    // makes it refuse the PUT if the card has changed since that ETag was read.
    if (ifMatch.isEmpty())
        request.headers.append(header("If-None-Match", "*"));
    else
        request.headers.append(header("If-Match", MatchableEtag(ifMatch)));
    WriteResult result;
    result.response = m_session.send(request);
    if (result.response.ok()) {
        // Servers that change the card as they store it send no ETag.
        result.etag = result.response.etag.isEmpty() ? etagOf(url) : result.response.etag;
    }
    return result;
}

HttpResponse CardDavClient::remove(const QUrl& url, const QByteArray& ifMatch)
{
    HttpRequest request{"DELETE", url, {}, {}};
    // With ifMatch empty the DELETE is unconditional.
    if (!ifMatch.isEmpty())
        request.headers.append(header("If-Match", MatchableEtag(ifMatch)));
    return m_session.send(request);
}

HttpResponse CardDavClient::makeAddressBook(const QUrl& url, const QString& displayName)
{
    // The body sets resourcetype and displayname; MKCOL is sent without a Depth header.
    return m_session.send(davRequest("MKCOL", url, MakeAddressBookBody(displayName), nullptr));
}

} // namespace telvox::sharing
