// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace telvox::sharing {

// One <response> of a WebDAV multistatus, with the properties a CardDAV
// client reads; only properties of a propstat with a 2xx status count.
struct DavResource
{
    QString path;           // the href's path, percent-decoded
    int status = 0;         // the response's own <status>, 0 when it has none
    QByteArray etag;        // getetag, as sent (may be weak: W/"...")
    QByteArray addressData; // the vCard of address-data
    QString displayName;
    bool isAddressBook = false;
    bool isCollection = false;
    QString principal; // current-user-principal's href path
    QString homeSet;   // addressbook-home-set's href path
};

struct Multistatus
{
    bool valid = false; // a multistatus document was read to its end
    std::vector<DavResource> resources;
    QString syncToken;
};

// Reads a 207 answer body. A body that is not well-formed XML or holds no
// multistatus gives valid == false.
Multistatus ParseMultistatus(const QByteArray& xml);

// The path of an href as sent (absolute URL or path, percent-encoded or not),
// decoded, so hrefs written differently compare equal.
QString HrefPath(const QByteArray& href);

// Request bodies.
QByteArray PropfindBody(const QList<QByteArray>& davProps, const QList<QByteArray>& cardDavProps);
QByteArray SyncCollectionBody(const QString& token);
// hrefs: percent-encoded paths.
QByteArray MultigetBody(const QList<QByteArray>& hrefs);
QByteArray MakeAddressBookBody(const QString& displayName);

} // namespace telvox::sharing
