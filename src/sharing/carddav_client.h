// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/http_session.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace telvox::sharing {

struct AddressBookInfo
{
    QUrl url;
    QString displayName;
};

// A card on the server: its path (decoded) and ETag, with its text once fetched.
struct RemoteCard
{
    QString path;
    QByteArray etag;
    QByteArray data;
};

// What a listing of the collection found.
struct Listing
{
    HttpResponse error; // failure or status when !ok
    bool ok = false;
    bool complete = false;           // every member is in present; others are gone
    bool tokenInvalid = false;       // the server no longer knows the sync token
    bool unsupported = false;        // no sync-collection here
    std::vector<RemoteCard> present; // members, with their ETags (may be empty)
    std::vector<QString> removed;    // members gone since the token
    QString syncToken;
};

struct Fetched
{
    HttpResponse error;
    bool ok = false;
    std::vector<RemoteCard> cards;
    std::vector<QString> missing; // asked for, but gone meanwhile
};

struct WriteResult
{
    HttpResponse response;
    QByteArray etag; // the new ETag, read back when the answer had none
};

// The CardDAV requests Telvox makes (RFC 6352, 6578, 6764), over a blocking
// HttpSession.
class CardDavClient
{
public:
    explicit CardDavClient(HttpSession& session) : m_session(session) {}

    // The user's address books on the server at server: the well-known
    // address, the current user's principal, its address book home and the
    // address books there. On failure books is empty and error says why.
    struct Discovery
    {
        HttpResponse error;
        bool ok = false;
        std::vector<AddressBookInfo> books;
    };
    Discovery discover(const QUrl& server);

    Listing syncCollection(const QUrl& collection, const QString& token);
    Listing listEtags(const QUrl& collection);
    Fetched multiget(const QUrl& collection, const std::vector<QString>& paths);
    HttpResponse get(const QUrl& url);
    // With ifMatch empty the card must be new (If-None-Match: *).
    WriteResult put(const QUrl& url, const QByteArray& card, const QByteArray& ifMatch);
    HttpResponse remove(const QUrl& url, const QByteArray& ifMatch);
    // Makes an address book (extended MKCOL).
    HttpResponse makeAddressBook(const QUrl& url, const QString& displayName);

private:
    HttpResponse propfind(const QUrl& url, int depth, const QByteArray& body);
    QByteArray etagOf(const QUrl& url);

    HttpSession& m_session;
};

// url with its path replaced by path (decoded text, encoded as needed).
QUrl UrlForPath(const QUrl& base, const QString& path);
// An ETag fit for If-Match: a weak one has its W/ taken off, since servers
// that send weak ETags compare them as they are.
QByteArray MatchableEtag(const QByteArray& etag);

} // namespace telvox::sharing
