// SPDX-License-Identifier: MIT
#include "sharing/dav_xml.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace telvox::sharing {

namespace {

// Elements are matched by namespace URI and local name, so any prefix a server uses works.
const QString kDav = QStringLiteral("DAV:");
const QString kCardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// "HTTP/1.1 404 Not Found" -> 404.
int statusCode(const QString& line)
{
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    // Collapses whitespace first. A line with fewer than two words, or whose second word is not a
    // number, gives 0.
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// The text of the first <href> inside the current element, which is left
// at its end.
QByteArray innerHref(QXmlStreamReader& xml)
{
    QByteArray href;
    // Only the first DAV href counts; every other child is skipped. Reading to the end of the
    // children leaves the reader at the end tag, so the caller's loop stays in step.
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("href") && href.isEmpty())
            href = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toUtf8();
        else
            xml.skipCurrentElement();
    }
    return href;
}

// Unknown properties are skipped whole so that the reader stays in step. address-data is not
// trimmed and keeps the vCard's text as sent; the other text values are trimmed.
void readProp(QXmlStreamReader& xml, DavResource& props)
{
    while (xml.readNextStartElement()) {
        const bool dav = xml.namespaceUri() == kDav;
        const bool card = xml.namespaceUri() == kCardDav;
        const auto name = xml.name();
        if (dav && name == QLatin1String("getetag")) {
            props.etag = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toUtf8();
        } else if (card && name == QLatin1String("address-data")) {
            props.addressData = xml.readElementText(QXmlStreamReader::SkipChildElements).toUtf8();
        } else if (dav && name == QLatin1String("displayname")) {
            props.displayName = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (dav && name == QLatin1String("resourcetype")) {
            // Every child is read and skipped, and both flags can be set:
            // <collection/><card:addressbook/> sets isCollection and isAddressBook.
            while (xml.readNextStartElement()) {
                if (xml.namespaceUri() == kCardDav && xml.name() == QLatin1String("addressbook"))
                    props.isAddressBook = true;
                if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("collection"))
                    props.isCollection = true;
                xml.skipCurrentElement();
            }
        } else if (dav && name == QLatin1String("current-user-principal")) {
            props.principal = HrefPath(innerHref(xml));
        } else if (card && name == QLatin1String("addressbook-home-set")) {
            props.homeSet = HrefPath(innerHref(xml));
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The properties go into a scratch DavResource and are merged only if the propstat's status is
// 2xx. A propstat without <status> counts as 200. A getetag inside a 404 propstat is therefore
// ignored.
void readPropstat(QXmlStreamReader& xml, DavResource& resource)
{
    DavResource props;
    int status = 200;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("prop"))
            readProp(xml, props);
        else if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("status"))
            status = statusCode(xml.readElementText(QXmlStreamReader::SkipChildElements));
        else
            xml.skipCurrentElement();
    }
    if (status < 200 || status >= 300)
        return;
    // Non-empty values overwrite and flags are ORed together, so several 2xx propstats of one
    // response add up.
    if (!props.etag.isEmpty())
        resource.etag = props.etag;
    if (!props.addressData.isEmpty())
        resource.addressData = props.addressData;
    if (!props.displayName.isEmpty())
        resource.displayName = props.displayName;
    resource.isAddressBook = resource.isAddressBook || props.isAddressBook;
    resource.isCollection = resource.isCollection || props.isCollection;
    if (!props.principal.isEmpty())
        resource.principal = props.principal;
    if (!props.homeSet.isEmpty())
        resource.homeSet = props.homeSet;
}

// href, status and propstat can come in any order. A response without an href gets an empty path.
DavResource readResponse(QXmlStreamReader& xml)
{
    DavResource resource;
    while (xml.readNextStartElement()) {
        const bool dav = xml.namespaceUri() == kDav;
        if (dav && xml.name() == QLatin1String("href"))
            resource.path = HrefPath(xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toUtf8());
        else if (dav && xml.name() == QLatin1String("status"))
            resource.status = statusCode(xml.readElementText(QXmlStreamReader::SkipChildElements));
        else if (dav && xml.name() == QLatin1String("propstat"))
            readPropstat(xml, resource);
        else
            xml.skipCurrentElement();
    }
    return resource;
}

// Closes only the outermost element, because callers close the inner ones first. The writer has
// written into out, which is then returned.
QByteArray finish(QXmlStreamWriter& writer, QByteArray& out)
{
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

} // namespace

QString HrefPath(const QByteArray& href)
{
    const QUrl url = QUrl::fromEncoded(href, QUrl::TolerantMode);
    return url.path(QUrl::FullyDecoded);
}

Multistatus ParseMultistatus(const QByteArray& body)
{
    Multistatus result;
    QXmlStreamReader xml(body);
    // If the root is not DAV multistatus, the result is returned at once with no resources and
    // valid false.
    if (!xml.readNextStartElement() || xml.namespaceUri() != kDav || xml.name() != QLatin1String("multistatus"))
        return result;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("response"))
            result.resources.push_back(readResponse(xml));
        else if (xml.namespaceUri() == kDav && xml.name() == QLatin1String("sync-token"))
            result.syncToken = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        else
            xml.skipCurrentElement();
    }
    // A body cut off before its end sets the reader's error, so valid is false even though the
    // resources read so far remain.
    result.valid = !xml.hasError();
    return result;
}

// Property names are local names in Latin-1, DAV ones first and then CardDAV ones, all inside one
// <prop>. With both lists empty the <prop> is empty.
QByteArray PropfindBody(const QList<QByteArray>& davProps, const QList<QByteArray>& cardDavProps)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeNamespace(kDav, QStringLiteral("d"));
    writer.writeNamespace(kCardDav, QStringLiteral("card"));
    writer.writeStartElement(kDav, QStringLiteral("propfind"));
    writer.writeStartElement(kDav, QStringLiteral("prop"));
    for (const QByteArray& prop : davProps)
        writer.writeEmptyElement(kDav, QString::fromLatin1(prop));
    for (const QByteArray& prop : cardDavProps)
        writer.writeEmptyElement(kCardDav, QString::fromLatin1(prop));
    // Closes <prop>; finish closes <propfind>.
    writer.writeEndElement();
    return finish(writer, out);
}

QByteArray SyncCollectionBody(const QString& token)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeNamespace(kDav, QStringLiteral("d"));
    writer.writeStartElement(kDav, QStringLiteral("sync-collection"));
    // An empty token writes an empty sync-token element, which asks for every member.
    writer.writeTextElement(kDav, QStringLiteral("sync-token"), token);
    // Level 1 asks only for the direct members. Only getetag is requested; card text is fetched
    // afterwards with multiget.
    writer.writeTextElement(kDav, QStringLiteral("sync-level"), QStringLiteral("1"));
    writer.writeStartElement(kDav, QStringLiteral("prop"));
    writer.writeEmptyElement(kDav, QStringLiteral("getetag"));
    writer.writeEndElement();
    return finish(writer, out);
}

QByteArray MultigetBody(const QList<QByteArray>& hrefs)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeNamespace(kDav, QStringLiteral("d"));
    writer.writeNamespace(kCardDav, QStringLiteral("card"));
    writer.writeStartElement(kCardDav, QStringLiteral("addressbook-multiget"));
    writer.writeStartElement(kDav, QStringLiteral("prop"));
    writer.writeEmptyElement(kDav, QStringLiteral("getetag"));
    writer.writeEmptyElement(kCardDav, QStringLiteral("address-data"));
    writer.writeEndElement();
    for (const QByteArray& href : hrefs)
        writer.writeTextElement(kDav, QStringLiteral("href"), QString::fromUtf8(href));
    return finish(writer, out);
}

QByteArray MakeAddressBookBody(const QString& displayName)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeNamespace(kDav, QStringLiteral("d"));
    writer.writeNamespace(kCardDav, QStringLiteral("card"));
    writer.writeStartElement(kDav, QStringLiteral("mkcol"));
    writer.writeStartElement(kDav, QStringLiteral("set"));
    writer.writeStartElement(kDav, QStringLiteral("prop"));
    // resourcetype names both collection and addressbook, which is what makes the new collection
    // an address book.
    writer.writeStartElement(kDav, QStringLiteral("resourcetype"));
    writer.writeEmptyElement(kDav, QStringLiteral("collection"));
    writer.writeEmptyElement(kCardDav, QStringLiteral("addressbook"));
    writer.writeEndElement();
    writer.writeTextElement(kDav, QStringLiteral("displayname"), displayName);
    // Closes <prop>, and the next line closes <set>; finish closes <mkcol>.
    writer.writeEndElement();
    writer.writeEndElement();
    return finish(writer, out);
}

} // namespace telvox::sharing
