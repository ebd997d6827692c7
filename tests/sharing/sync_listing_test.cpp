// SPDX-License-Identifier: MIT
// How a sync reads what changed on the server: by the token of the last
// sync, and in rounds when the server cuts its answer short.
#include "desk.h"
#include "fake_server.h"
#include "sharing/sync_state.h"

#include <gtest/gtest.h>

namespace telvox::sharing {
namespace {

using test::Desk;
using test::FakeServer;
using test::FakeServerSettings;

// Builds one DAV:response naming a member href with its ETag and a 200 status, the form a listing
// uses for each card.
QByteArray member(const QByteArray& path, const QByteArray& etag)
{
    return "<d:response><d:href>" + path + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

// Writes a full 207 reply holding the given responses and a sync-token. Content-Length is taken
// from the built body so the client knows where it ends.
void answer(QTcpSocket* socket, const QByteArray& responses, const QByteArray& token)
{
    const QByteArray body = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">" + responses + "<d:sync-token>" +
                            token + "</d:sync-token></d:multistatus>";
    socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

// A desk holding only Rossi and Bianchi, whose last sync recorded them at
// a.vcf and b.vcf.
void recordTwoContacts(Desk& desk, const QUrl& collection, const QString& token)
{
    PhoneBook& book = desk.book();
    // Empties every group, so the desk holds exactly the two contacts below whatever it started
    // with. Removing child(0) until none are left avoids iterating a list that shrinks.
    for (const auto& group : book.root()->children()) {
        while (group->childCount() > 0)
            book.remove(group->child(0));
    }
    desk.document().addContactLine("Rossi;Mario;06 1");
    desk.document().addContactLine("Bianchi;Anna;06 2");
    // Saved before the state is written, so the file and the state agree on both contacts.
    ASSERT_TRUE(desk.document().save());
    // Every test here passes an empty token, so the first request carries no t1 and the fake
    // servers answer with their full listing.
    SyncState state{collection.toString(), token, {}};
    // Each entry holds path, ETag "\"1\"", UID, lines and an empty last field. The ETags match
    // what the fake servers list, so an unchanged card needs no fetch.
    state.contacts[{"Rossi", "Mario"}] = {QStringLiteral("/ufficio/book/a.vcf"), "\"1\"", "a", {"06 1"}, {}};
    state.contacts[{"Bianchi", "Anna"}] = {QStringLiteral("/ufficio/book/b.vcf"), "\"1\"", "b", {"06 2"}, {}};
    SaveSyncState(state, desk.directory());
}

TEST(SyncListingTest, TheNextSyncAsksOnlyForWhatChangedSinceTheLast)
{
    FakeServer server([](QTcpSocket* socket, const QByteArray& request) {
        // The fake server tells the two syncs apart only by whether the request carries token t1.
        if (request.contains("<d:sync-token>t1</d:sync-token>"))
            answer(socket, {}, "t2");
        else
            answer(socket, member("/ufficio/book/a.vcf", "\"1\"") + member("/ufficio/book/b.vcf", "\"1\""), "t1");
    });
    Desk desk(FakeServerSettings(server.url(), std::chrono::seconds(10)));
    recordTwoContacts(desk, server.url(), {});

    // The first sync sends no token and receives the full listing, ending with t1.
    ASSERT_EQ(desk.sync().failure, SyncFailure::None);
    EXPECT_EQ(LoadSyncState(desk.directory()).syncToken, QStringLiteral("t1"));
    ASSERT_EQ(desk.sync().failure, SyncFailure::None);
    // Two requests in all: one listing per sync. Both ETags matched the state, so no card was
    // fetched.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().last().contains("<d:sync-token>t1</d:sync-token>"));
    EXPECT_EQ(LoadSyncState(desk.directory()).syncToken, QStringLiteral("t2"));
    // An empty delta has no responses at all. Bianchi must not count as deleted because of that.
    EXPECT_TRUE(desk.contact("Bianchi", "Anna"));
}

// A listing cut short (507 on the collection) names only some members: the
// others are not gone, and the server's token leads to them.
TEST(SyncListingTest, AListingCutShortIsReadToItsEndBeforeAnythingCountsAsGone)
{
    FakeServer server([](QTcpSocket* socket, const QByteArray& request) {
        // A 507 on the collection's own href marks the listing as cut short.
        const QByteArray cut =
            "<d:response><d:href>/ufficio/book/</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status>"
            "</d:response>";
        // With t1 the server names b.vcf and returns t2. Without it, only a.vcf and the cut are
        // named, so b.vcf is reachable only through the second round.
        if (request.contains("<d:sync-token>t1</d:sync-token>"))
            answer(socket, member("/ufficio/book/b.vcf", "\"1\""), "t2");
        else
            answer(socket, member("/ufficio/book/a.vcf", "\"1\"") + cut, "t1");
    });
    Desk desk(FakeServerSettings(server.url(), std::chrono::seconds(10)));
    recordTwoContacts(desk, server.url(), {});

    const SyncOutcome outcome = desk.sync();
    ASSERT_EQ(outcome.failure, SyncFailure::None) << SyncFailureText(outcome).toStdString();
    // Bianchi survives although the first round did not name it, because the sync followed t1
    // before counting anything as gone.
    EXPECT_TRUE(desk.contact("Rossi", "Mario"));
    EXPECT_TRUE(desk.contact("Bianchi", "Anna"));
    // The stored token comes from the last round, t2, not from the cut round.
    EXPECT_EQ(LoadSyncState(desk.directory()).syncToken, QStringLiteral("t2"));
}

TEST(SyncListingTest, AServerThatCutsItsListingForEverIsAFailureThatLosesNothing)
{
    // Every answer is cut, with no member and the same token, so following the token never reaches
    // an end.
    FakeServer server([](QTcpSocket* socket, const QByteArray&) {
        answer(socket,
               "<d:response><d:href>/ufficio/book/</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status>"
               "</d:response>",
               "t1");
    });
    Desk desk(FakeServerSettings(server.url(), std::chrono::seconds(10)));
    recordTwoContacts(desk, server.url(), {});

    // The sync ends with Protocol, and neither recorded contact is removed.
    EXPECT_EQ(desk.sync().failure, SyncFailure::Protocol);
    EXPECT_TRUE(desk.contact("Rossi", "Mario"));
    EXPECT_TRUE(desk.contact("Bianchi", "Anna"));
}

// Servers without sync-collection: the sync compares the collection's ETags
// and fetches what changed, with one multiget or, where that is refused too,
// card by card. A card deleted between the listing and the fetch is only
// missing, and the rest goes on.
TEST(SyncListingTest, WithoutSyncCollectionTheEtagsAreComparedAndOnlyChangedCardsFetched)
{
    // Bianchi's new card has two TEL lines, so the contact ends with two info lines.
    const QByteArray changed = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bianchi;Anna;;;\r\nFN:Anna Bianchi\r\n"
                               "TEL:06 2\r\nTEL:06 22\r\nEND:VCARD\r\n";
    // A PROPFIND listing without a sync-token. It names the collection itself, a.vcf unchanged at
    // "1", b.vcf changed from "1" to "2", and c.vcf, which the state does not hold.
    const QByteArray listing = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">" +
                               member("/ufficio/book/", "\"c\"") + member("/ufficio/book/a.vcf", "\"1\"") +
                               member("/ufficio/book/b.vcf", "\"2\"") + member("/ufficio/book/c.vcf", "\"1\"") +
                               "</d:multistatus>";
    // b.vcf comes back with its card; c.vcf answers 404, as if deleted between listing and fetch.
    const QByteArray multiget =
        "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
        "<d:response><d:href>/ufficio/book/b.vcf</d:href><d:propstat><d:prop><d:getetag>\"2\"</d:getetag>"
        "<c:address-data>" +
        changed +
        "</c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
        "<d:response><d:href>/ufficio/book/c.vcf</d:href><d:status>HTTP/1.1 404 Not Found</d:status>"
        "</d:response></d:multistatus>";
    auto reply = [](QTcpSocket* socket, const QByteArray& status, const QByteArray& headers, const QByteArray& body) {
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\n\r\n" + body);
    };
    struct Case
    {
        const char* name;
        bool multiget;
    };
    // The same checks run twice: once with multiget answered, and once with every REPORT refused
    // with 501, so each changed card must be fetched with its own GET.
    for (const Case c : {Case{"with multiget", true}, Case{"card by card", false}}) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> fetched;
        FakeServer server([&](QTcpSocket* socket, const QByteArray& request) {
            // Routes on the request line. Any REPORT that is not an allowed multiget, including
            // sync-collection, gets 501, which sends the sync to PROPFIND.
            if (request.startsWith("PROPFIND")) {
                reply(socket, "207 Multi-Status", {}, listing);
            } else if (request.startsWith("REPORT") && request.contains("addressbook-multiget") && c.multiget) {
                fetched.append(request);
                reply(socket, "207 Multi-Status", {}, multiget);
            } else if (request.startsWith("REPORT")) {
                reply(socket, "501 Not Implemented", {}, {});
            } else if (request.startsWith("GET /ufficio/book/b.vcf")) {
                fetched.append(request);
                reply(socket, "200 OK", "ETag: \"2\"\r\n", changed);
            } else {
                fetched.append(request);
                reply(socket, "404 Not Found", {}, {});
            }
        });
        Desk desk(FakeServerSettings(server.url(), std::chrono::seconds(10)));
        recordTwoContacts(desk, server.url(), {});

        const SyncOutcome outcome = desk.sync();
        ASSERT_EQ(outcome.failure, SyncFailure::None) << SyncFailureText(outcome).toStdString();
        EXPECT_EQ(desk.contact("Rossi", "Mario"), InfoLines{"06 1"});
        const std::optional<InfoLines> bianchi = desk.contact("Bianchi", "Anna");
        ASSERT_TRUE(bianchi);
        EXPECT_EQ(bianchi->size(), 2U);
        // The 404 for c.vcf adds nothing and stops nothing: the book still holds exactly two
        // contacts.
        EXPECT_EQ(SnapshotOf(desk.book()).size(), 2U);
        // The state takes b.vcf's new ETag.
        EXPECT_EQ(LoadSyncState(desk.directory()).contacts.at({"Bianchi", "Anna"}).etag, QByteArray("\"2\""));
        // a.vcf was not changed: never fetched.
        for (const QByteArray& request : fetched)
            EXPECT_FALSE(request.contains("a.vcf")) << request.toStdString();
        // Either one multiget request, or two GETs (b.vcf and c.vcf) card by card.
        EXPECT_EQ(fetched.size(), c.multiget ? 1 : 2);
    }
}

} // namespace
} // namespace telvox::sharing
