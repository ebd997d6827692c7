// SPDX-License-Identifier: MIT
// Two desks kept in step through Debian's real CardDAV servers.
#include "carddav_server.h"
#include "desk.h"
#include "sharing/carddav_client.h"
#include "sharing/sync_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace telvox::sharing {
namespace {

using test::CardDavServer;
using test::Desk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Parameterised over CardDavServer::Kind, so each TEST_P below runs once against every kind listed
// in INSTANTIATE_TEST_SUITE_P. Each run gets a fresh server, started in SetUp.
class SharingTest : public ::testing::TestWithParam<CardDavServer::Kind>
{
protected:
    // ASSERT_TRUE inside SetUp stops the test before its body when the server fails to start, so
    // no test body runs against a server that is not up.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Every desk in a test takes its settings from here, so all desks point at the same address
    // book with the same credentials.
    SyncSettings settings() const
    {
        SyncSettings s;
        s.collection = server.addressBook();
        // Credentials are filled in only for server kinds that ask for a password; otherwise user
        // and password keep their defaults.
        if (server.hasPassword()) {
            s.user = QString::fromLatin1(CardDavServer::kUser);
            s.password = QString::fromLatin1(CardDavServer::kPassword);
        }
        // Gives each request a 30-second deadline.
        s.limits.requestDeadline = std::chrono::seconds(30);
        return s;
    }

    static void expectClean(const SyncOutcome& outcome)
    {
        // The streamed SyncFailureText puts the readable reason into the test log when a sync that
        // should succeed does not.
        EXPECT_EQ(outcome.failure, SyncFailure::None) << SyncFailureText(outcome).toStdString();
    }

    // The card of a contact on the server, as another client reads it.
    QByteArray serverCard(const Desk& desk, const ContactKey& key) const
    {
        const SyncState state = LoadSyncState(desk.directory());
        const auto found = state.contacts.find(key);
        if (found == state.contacts.end())
            return {};
        QByteArray body;
        server.curl("GET", UrlForPath(server.addressBook(), found->second.path), {}, {}, &body);
        return body;
    }

    // Built from GetParam() when the fixture is constructed, so the kind is fixed before SetUp
    // calls start().
    CardDavServer server{GetParam()};
};

TEST_P(SharingTest, FindsTheAddressBook)
{
    SyncSettings s = settings();
    // The session is rooted at server.root(), not at the collection, so discover has to find its
    // way from the root down to the address book.
    HttpSession session(server.root(), s.user, s.password);
    CardDavClient client(session);
    const CardDavClient::Discovery found = client.discover(server.root());
    ASSERT_TRUE(found.ok) << found.error.status;
    std::vector<QString> paths;
    for (const AddressBookInfo& book : found.books)
        paths.push_back(book.url.path());
    // Only URL paths are compared, so the way the server spells host and scheme does not matter.
    // Exactly one book is expected, and it must be the one the settings point at.
    EXPECT_THAT(paths, ElementsAre(server.addressBook().path()));
}

TEST_P(SharingTest, TwoDesksStayInStep)
{
    Desk a(settings());
    Desk b(settings());
    a.document().addContactLine("Rossi;Mario;06 1234;mario@rossi.it");
    expectClean(a.sync());
    expectClean(b.sync());
    EXPECT_THAT(b.contact("Rossi", "Mario"), ::testing::Optional(ElementsAre("06 1234", "mario@rossi.it")));

    // Both change the same contact before they sync again.
    a.document().addContactLine("Rossi;Mario;cell. 333 1");
    // b replaces the first info line "06 1234" with "06 9999", while a has appended "cell. 333 1".
    // a syncs first, so b's sync meets a server card that changed since b last synced.
    b.book().setText(b.node("Rossi", "Mario")->child(0), "06 9999");
    expectClean(a.sync());
    const SyncOutcome merged = b.sync();
    expectClean(merged);
    // merged names the contact as "Name Surname".
    EXPECT_THAT(merged.merged, ElementsAre("Mario Rossi"));
    // The original lines come first, then a's added line, then b's replacement. "06 1234" is still
    // there although b overwrote it, so the merge drops no line from either side.
    const InfoLines both{"06 1234", "mario@rossi.it", "cell. 333 1", "06 9999"};
    EXPECT_EQ(b.contact("Rossi", "Mario"), both);
    // a needs one more sync to receive the card b merged and sent.
    expectClean(a.sync());
    EXPECT_EQ(a.contact("Rossi", "Mario"), both);
    // After a sync, the file on disk must hold the same book as memory.
    EXPECT_EQ(a.onDisk(), SnapshotOf(a.book())) << "the synced book is saved";

    // Deleted on one desk, gone on the other.
    a.book().remove(a.node("Rossi", "Mario"));
    // The deletion is sent from a first, then b syncs to receive it.
    expectClean(a.sync());
    expectClean(b.sync());
    // std::nullopt means the contact is gone from b's book entirely, not just left empty.
    EXPECT_EQ(b.contact("Rossi", "Mario"), std::nullopt);
    // After the deletion, the two books must match as wholes.
    EXPECT_EQ(SnapshotOf(a.book()), SnapshotOf(b.book()));
}

TEST_P(SharingTest, ContactsSentAreOnDiskBeforeTheStateRecordsThem)
{
    Desk a(settings());
    a.document().addContactLine("Rossi;Mario;06 1234");
    // Saved once, so the file on disk holds Rossi before the first sync.
    ASSERT_TRUE(a.document().save());
    expectClean(a.sync());
    // Galli is added after that save and is synced without any further explicit save by the test.
    a.document().addContactLine("Galli;Sara;02 777");
    expectClean(a.sync());
    // Telvox ends without its own save (a crash, a power cut): the next
    // start reads rubrica.csv and must not take the contact for one
    // deleted here.
    PhoneBookDocument restarted(a.directory());
    // A new document reads a's directory the way the next start would, without a's in-memory book.
    restarted.load();
    SyncEngine engine(settings());
    // Had the state recorded Galli while the file lacked it, this sync would count Galli as
    // deleted here. b's check below would then find Galli missing.
    expectClean(SyncDocument(restarted, engine));
    Desk b(settings());
    expectClean(b.sync());
    // b starts empty and reads only the server, so Galli must still be there after the restarted
    // desk's sync.
    EXPECT_THAT(b.contact("Galli", "Sara"), ::testing::Optional(ElementsAre("02 777")));
}

TEST_P(SharingTest, DeletedOnOneDeskChangedOnTheOtherIsKept)
{
    Desk a(settings());
    Desk b(settings());
    a.document().addContactLine("Verdi;Anna;02 555");
    expectClean(a.sync());
    expectClean(b.sync());
    // a deletes Verdi while b adds an email to it. b syncs first, so a's sync finds its deleted
    // contact changed on the server.
    a.book().remove(a.node("Verdi", "Anna"));
    b.document().addContactLine("Verdi;Anna;anna@verdi.it");
    expectClean(b.sync());
    const SyncOutcome outcome = a.sync();
    expectClean(outcome);
    // The change outlives the deletion: Verdi comes back on a with both lines and is reported as
    // merged.
    EXPECT_THAT(outcome.merged, ElementsAre("Anna Verdi"));
    EXPECT_THAT(a.contact("Verdi", "Anna"), ::testing::Optional(ElementsAre("02 555", "anna@verdi.it")));
}

TEST_P(SharingTest, KeepsWhatAnotherProgramWrote)
{
    // A card with a blank and a non-ASCII letter in its name, as phones make them.
    const QUrl url =
        UrlForPath(server.addressBook(), server.addressBook().path() + QStringLiteral("Lucìa Bianchi.vcf"));
    // The card carries UID, CATEGORIES, a folded PHOTO line, X-ANNIVERSARY and grouped item1
    // properties that a phone-book line has no place for. The checks below expect each to survive
    // the desk's rewrite.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:altro-programma-1\r\nN:Bianchi;Lucìa;;;\r\n"
                            "FN:Lucìa Bianchi\r\nTEL;TYPE=cell:+39 333 1234567\r\nCATEGORIES:Clienti\r\n"
                            "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////\r\n"
                            " //////////////////////////8=\r\nX-ANNIVERSARY:2001-05-05\r\n"
                            "item1.X-ABDATE:2010-01-01\r\nitem1.X-ABLabel:Assunzione\r\nEND:VCARD\r\n";
    // If-None-Match: * makes the PUT create-only. Dividing the status by 100 accepts any 2xx
    // answer.
    ASSERT_EQ(server.curl("PUT", url, card, {"Content-Type: text/vcard", "If-None-Match: *"}) / 100, 2);

    Desk a(settings());
    expectClean(a.sync());
    ASSERT_TRUE(a.contact("Bianchi", "Lucìa").has_value());
    // Adding a line makes the next sync write this card back. This is what shows whether the
    // card's other properties are kept.
    a.document().addContactLine("Bianchi;Lucìa;lucia@bianchi.it");
    expectClean(a.sync());

    QByteArray stored;
    ASSERT_EQ(server.curl("GET", url, {}, {}, &stored), 200);
    // Removing CRLF followed by a space unfolds continuation lines, so a property the server
    // folded can be matched as one string.
    const std::string text = stored.replace("\r\n ", "").toStdString();
    EXPECT_THAT(text, HasSubstr("lucia@bianchi.it"));
    EXPECT_THAT(text, HasSubstr("UID:altro-programma-1"));
    EXPECT_THAT(text, HasSubstr("CATEGORIES:Clienti"));
    EXPECT_THAT(text, HasSubstr("PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP////"));
    EXPECT_THAT(text, HasSubstr("X-ANNIVERSARY:2001-05-05"));
    EXPECT_THAT(text, HasSubstr("item1.X-ABDATE:2010-01-01"));

    Desk b(settings());
    expectClean(b.sync());
    // b reads the card fresh from the server and must end with the same lines as a.
    EXPECT_EQ(b.contact("Bianchi", "Lucìa"), a.contact("Bianchi", "Lucìa"));
}

TEST_P(SharingTest, AWriterThatWinsTheRaceIsMergedIn)
{
    Desk a(settings());
    a.document().addContactLine("Neri;Paolo;011 222");
    expectClean(a.sync());
    a.document().addContactLine("Neri;Paolo;cell. 347 1");

    // The recorded path and UID let the rival write below target the same resource with the same
    // UID.
    const SyncState state = LoadSyncState(a.directory());
    const QUrl url = UrlForPath(server.addressBook(), state.contacts.at({"Neri", "Paolo"}).path);
    // The callback runs inside the sync. The server's card and ETag change under the desk, yet the
    // outcome must be clean, with Paolo Neri reported as merged.
    const SyncOutcome outcome = a.sync([&] {
        // Another client changes the card between Telvox's read and its write.
        const QByteArray other =
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + QByteArray::fromStdString(state.contacts.at({"Neri", "Paolo"}).uid) +
            "\r\nN:Neri;Paolo;;;\r\nFN:Paolo Neri\r\nTEL:011 222\r\n"
            "EMAIL:paolo@neri.it\r\nEND:VCARD\r\n";
        // Sent without If-Match, so this PUT replaces whatever card is stored.
        EXPECT_EQ(server.curl("PUT", url, other, {"Content-Type: text/vcard"}) / 100, 2);
    });
    expectClean(outcome);
    EXPECT_THAT(outcome.merged, ElementsAre("Paolo Neri"));
    // The other client's card comes first (in the order its server keeps), then what was added here.
    const std::optional<InfoLines> lines = a.contact("Neri", "Paolo");
    ASSERT_TRUE(lines.has_value());
    // UnorderedElementsAre because the lines from the other client follow the server's order. Only
    // the last position is fixed, checked next.
    EXPECT_THAT(*lines, ::testing::UnorderedElementsAre("011 222", "paolo@neri.it", "cell. 347 1"));
    EXPECT_EQ(lines->back(), "cell. 347 1");
    QByteArray stored;
    server.curl("GET", url, {}, {}, &stored);
    // The merged card must reach the server too, carrying the other client's email and the line
    // added here.
    EXPECT_THAT(stored.toStdString(), HasSubstr("paolo@neri.it"));
    EXPECT_THAT(stored.toStdString(), HasSubstr("347 1"));
}

TEST_P(SharingTest, AServerThatDiesMidSyncLeavesTheBookWhole)
{
    Desk a(settings());
    // Twenty contacts, "Gialli;Nome0;06 1000" through "Gialli;Nome19;06 1019", give the sync many
    // cards to send when the server is killed.
    for (int i = 0; i < 20; ++i)
        a.document().addContactLine("Gialli;Nome" + std::to_string(i) + ";06 " + std::to_string(1000 + i));
    const LocalSnapshot before = SnapshotOf(a.book());
    // The server is killed from inside the sync. The sync must report Unreachable and leave the
    // local book exactly as it was.
    const SyncOutcome outcome = a.sync([&] { server.kill(); });
    EXPECT_EQ(outcome.failure, SyncFailure::Unreachable);
    EXPECT_EQ(SnapshotOf(a.book()), before);

    // After a restart, a's next sync must finish the job. b, reading only the server, must then
    // see all twenty contacts.
    ASSERT_TRUE(server.start());
    expectClean(a.sync());
    Desk b(settings());
    expectClean(b.sync());
    EXPECT_EQ(SnapshotOf(b.book()), before);
}

// Each instantiation is named after its server kind, so a failing case shows which server it ran
// against.
INSTANTIATE_TEST_SUITE_P(Servers, SharingTest, ::testing::Values(CardDavServer::Radicale, CardDavServer::Xandikos),
                         [](const auto& param) {
                             return std::string(param.param == CardDavServer::Radicale ? "Radicale" : "Xandikos");
                         });

// Not parameterised: runs against one server kind only.
TEST(SharingPasswordTest, AWrongPasswordIsSaidAndChangesNothing)
{
    CardDavServer server(CardDavServer::Radicale);
    ASSERT_TRUE(server.start());
    SyncSettings s;
    s.collection = server.addressBook();
    s.user = QString::fromLatin1(CardDavServer::kUser);
    // Any password other than kPassword.
    s.password = QStringLiteral("sbagliata");
    Desk desk(s);
    desk.document().addContactLine("Rossi;Mario;06 1234");
    const LocalSnapshot before = SnapshotOf(desk.book());
    const SyncOutcome outcome = desk.sync();
    EXPECT_EQ(outcome.failure, SyncFailure::Unauthorized);
    // SyncFailureText maps Unauthorized to this fixed user-facing message.
    EXPECT_EQ(SyncFailureText(outcome), QStringLiteral("Nome utente o password errati."));
    EXPECT_EQ(SnapshotOf(desk.book()), before);
    // The refused attempt records no state that a later sync could read as an earlier sync.
    EXPECT_FALSE(std::filesystem::exists(desk.directory() / kSyncStateFileName));
}

} // namespace
} // namespace telvox::sharing
