// SPDX-License-Identifier: MIT
// The shared phone book's settings, password and sync times, with a real
// Radicale behind them.
#include "carddav_server.h"
#include "desk.h"
#include "fake_server.h"
#include "memory_secret_store.h"
#include "scripted_prompter.h"
#include "sharing/shared_book.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace telvox::sharing {
namespace {

using test::CardDavServer;
using test::Desk;
using test::FakeServer;
using test::MemorySecretStore;
using test::ScriptedPrompter;

TEST(SharingConfigTest, LivesInItsOwnSectionBesideTheOthersWithoutThePassword)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Telvox.conf"));
    {
        QSettings other(file, QSettings::IniFormat);
        // Another section written first, to check that saving the sharing settings leaves it
        // alone.
        other.setValue(QStringLiteral("Setup/Porta"), QStringLiteral("COM2"));
    }
    // A file with no sharing section loads as the default configuration, with sharing switched
    // off.
    EXPECT_EQ(LoadSharingConfig(file), SharingConfig()) << "off until set";

    SharingConfig config;
    config.enabled = true;
    config.server = QUrl(QStringLiteral("https://dav.esempio.it/"));
    config.user = QStringLiteral("ufficio");
    config.addressBook = QUrl(QStringLiteral("https://dav.esempio.it/ufficio/rubrica%20comune/"));
    config.acceptedCertificates = {"ab01", "cd02"};
    config.plainHttpHosts = {QStringLiteral("192.168.1.10")};
    MemorySecretStore store;
    ScriptedPrompter prompter;
    PhoneBookDocument document(dir.path().toStdString());
    SharedBook book(document, store, prompter, file);
    // apply() saves the configuration to the file and the password to the store.
    ASSERT_TRUE(book.apply(config, QStringLiteral("segreto 1")));

    EXPECT_EQ(LoadSharingConfig(file), config);
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("Setup/Porta")).toString(),
              QStringLiteral("COM2"));
    EXPECT_EQ(store.secrets.value(PasswordKey(config)), QStringLiteral("segreto 1"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The password must appear nowhere in the settings file.
    EXPECT_THAT(written.readAll().toStdString(), ::testing::Not(::testing::HasSubstr("segreto")));

    // Another user or server: the old password leaves the store.
    config.user = QStringLiteral("segreteria");
    ASSERT_TRUE(book.apply(config, QStringLiteral("altro")));
    // After the user changes, the password key changes with it. Only the new key is left in the
    // store.
    EXPECT_EQ(store.secrets.keys(), QStringList{PasswordKey(config)});
}

TEST(SharingConfigTest, ServerAddressesAsTyped)
{
    struct Case
    {
        const char* typed;
        const char* want; // empty: refused
    };
    // A bare host becomes https with a trailing slash. Surrounding spaces are trimmed and a slash
    // is added to a URL that is only a host. A URL with a path is kept as typed. Empty input and
    // other schemes give an empty URL.
    const Case cases[] = {
        {"dav.esempio.it", "https://dav.esempio.it/"},
        {"  http://192.168.1.10:5232 ", "http://192.168.1.10:5232/"},
        {"https://cloud.esempio.it/remote.php/dav", "https://cloud.esempio.it/remote.php/dav"},
        {"", ""},
        {"ftp://dav.esempio.it/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ServerUrlFromText(QString::fromUtf8(c.typed)).toString(), QString::fromUtf8(c.want));
    }
}

TEST(SharingConfigTest, PlainHttpOnlyToThisMachineOrAfterConsent)
{
    SharingConfig config;
    config.plainHttpHosts = {QStringLiteral("nas.ufficio")};
    struct Case
    {
        const char* url;
        bool ask;
    };
    const Case cases[] = {
        {"https://dav.esempio.it/", false}, {"http://localhost:5232/", false}, {"http://127.0.0.1:5232/", false},
        {"http://[::1]:5232/", false},      {"http://192.168.1.10/", true},    {"http://NAS.ufficio/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(NeedsPlainHttpConfirmation(config, QUrl(QString::fromUtf8(c.url))), c.ask);
    }
}

// A desk whose sync runs through SharedBook, as in the program.
class SharedBookTest : public ::testing::Test
{
protected:
    // Every test in this fixture runs against a real Radicale. If the server does not start, the
    // test stops.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    SharingConfig config() const
    {
        SharingConfig c;
        c.enabled = true;
        c.server = server.root();
        c.user = QString::fromLatin1(CardDavServer::kUser);
        c.addressBook = server.addressBook();
        return c;
    }
    // Settings carrying the right password, for desks that sync directly without going through
    // SharedBook.
    SyncSettings settings() const { return SyncSettingsFor(config(), QString::fromLatin1(CardDavServer::kPassword)); }

    QString confFile() const { return QDir(m_conf.path()).filePath(QStringLiteral("Telvox.conf")); }
    // Writes the enabled configuration, so a SharedBook built on confFile() finds sharing switched
    // on.
    void writeConfig() const { ASSERT_TRUE(SaveSharingConfig(confFile(), config())); }

    static void waitForSync(SharedBook& book)
    {
        // A sync runs in the background. Sixty seconds leaves room for a slow real server.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !book.controller().isRunning(); }, 60000));
    }

    CardDavServer server{CardDavServer::Radicale};
    QTemporaryDir m_conf;
};

TEST_F(SharedBookTest, WithoutASecretStoreThePasswordIsAskedAtEachStart)
{
    writeConfig();
    Desk desk(settings());
    desk.document().addContactLine("Rossi;Mario;06 1234");
    // With no secret store, nothing survives between runs, so each new SharedBook must ask for the
    // password again.
    MemorySecretStore none(false);
    const QString prompt = QStringLiteral("Password di ufficio su 127.0.0.1:");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ScriptedPrompter prompter;
        // The prompter expects the warning first and then the password question, and answers that
        // question with the real password.
        prompter.expectMessage(MessageKind::Warning, NoSecretStoreText())
            .expectPassword(QStringLiteral("Rubrica condivisa"), prompt, QString::fromLatin1(CardDavServer::kPassword));
        SharedBook book(desk.document(), none, prompter, confFile());
        QSignalSpy status(&book, &SharedBook::statusChanged);
        // Showing the window starts the timer and a sync.
        book.windowShown();
        EXPECT_TRUE(book.timerRunning());
        waitForSync(book);
        ASSERT_FALSE(status.isEmpty());
        EXPECT_THAT(status.last().at(0).toString().toStdString(), ::testing::StartsWith("Ultima sincronizzazione: "));
        // Known for the rest of the run: not asked again.
        ASSERT_TRUE(book.syncNow());
        waitForSync(book);
        book.windowHidden();
        EXPECT_FALSE(book.timerRunning());
    }
    // A second desk syncing on its own finds the contact, which proves the sync with the prompted
    // password reached the server.
    Desk other(settings());
    other.sync();
    EXPECT_TRUE(other.contact("Rossi", "Mario").has_value());
}

TEST_F(SharedBookTest, TellsAFailureOnceAndTheContactsItMerged)
{
    writeConfig();
    Desk a(settings());
    Desk b(settings());
    a.document().addContactLine("Rossi;Mario;06 1234");
    a.sync();
    b.sync();
    // Desk a changes Mario and syncs. Desk b changes Mario only locally, so its next good sync has
    // to merge the two.
    a.document().addContactLine("Rossi;Mario;cell. 333 1");
    a.sync();
    b.document().addContactLine("Rossi;Mario;mario@rossi.it");

    MemorySecretStore store;
    // A wrong stored password makes the sync fail with an authentication error.
    store.secrets.insert(PasswordKey(config()), QStringLiteral("sbagliata"));
    ScriptedPrompter prompter;
    SharedBook book(b.document(), store, prompter, confFile());
    QSignalSpy status(&book, &SharedBook::statusChanged);
    // The error is expected only once, although two syncs fail the same way: a repeated failure is
    // not told again.
    prompter
        .expectMessage(MessageKind::Error, QStringLiteral("Sincronizzazione della rubrica condivisa non "
                                                          "riuscita:\nNome utente o password errati."))
        .whileOpen([&] {
            // The window already shows that the sync ended while the box waits.
            ASSERT_FALSE(status.isEmpty());
            EXPECT_THAT(status.last().at(0).toString().toStdString(),
                        ::testing::StartsWith("Sincronizzazione non riuscita ("));
        });
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(book.syncNow());
        waitForSync(book);
    }
    prompter.verify();

    // After the right password is applied, the next sync merges Mario Rossi and says so once.
    prompter.expectMessage(MessageKind::Information, MergedContactsText({QStringLiteral("Mario Rossi")}));
    ASSERT_TRUE(book.apply(config(), QString::fromLatin1(CardDavServer::kPassword)));
    ASSERT_TRUE(book.syncNow());
    waitForSync(book);
    prompter.verify();
    // The merged contact keeps b's line along with both lines from a, in this order.
    EXPECT_THAT(b.contact("Rossi", "Mario"),
                ::testing::Optional(::testing::ElementsAre("06 1234", "cell. 333 1", "mario@rossi.it")));
}

TEST_F(SharedBookTest, SwitchedOffItNeitherSyncsNorAsks)
{
    SharingConfig off = config();
    off.enabled = false;
    ASSERT_TRUE(SaveSharingConfig(confFile(), off));
    Desk desk(settings());
    MemorySecretStore none(false);
    // The prompter's empty script means any question fails the test, so it checks that nothing is
    // asked while sharing is off.
    ScriptedPrompter prompter; // any question fails the test
    SharedBook book(desk.document(), none, prompter, confFile());
    book.windowShown();
    EXPECT_FALSE(book.timerRunning());
    EXPECT_FALSE(book.syncNow());
}

// A server that lists at once but never answers a card sent to it: Telvox
// ending stops the sync instead of waiting for the request's own deadline,
// keeps what the sync read, and tells nothing.
TEST(SharedBookExitTest, ASyncStillRunningAtExitIsStoppedAndKeepsWhatItRead)
{
    // Only REPORT gets an answer: an empty listing with token "t1". Every other request, including
    // the PUT of the new card, is read but never answered.
    FakeServer server([](QTcpSocket* socket, const QByteArray& request) {
        if (!request.startsWith("REPORT"))
            return;
        const QByteArray body = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">"
                                "<d:sync-token>t1</d:sync-token></d:multistatus>";
        socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
                      body);
    });
    SharingConfig config;
    config.enabled = true;
    config.server = server.url();
    config.user = QStringLiteral("ufficio");
    // The collection is the same URL as the server, which is where the fake server's responses
    // apply.
    config.addressBook = server.url();
    QTemporaryDir confDir;
    const QString confFile = QDir(confDir.path()).filePath(QStringLiteral("Telvox.conf"));
    ASSERT_TRUE(SaveSharingConfig(confFile, config));
    MemorySecretStore store;
    store.secrets.insert(PasswordKey(config), QStringLiteral("segreto"));
    Desk desk(SyncSettingsFor(config, QStringLiteral("segreto")));
    desk.document().addContactLine("Rossi;Mario;06 1234");
    const LocalSnapshot before = SnapshotOf(desk.book());
    ScriptedPrompter prompter; // any message fails the test
    SharedBook book(desk.document(), store, prompter, confFile);

    ASSERT_TRUE(book.syncNow());
    // Waits until a PUT has been sent, which means the sync is stuck waiting for an answer that
    // never comes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(server.requests().begin(), server.requests().end(),
                               [](const QByteArray& request) { return request.startsWith("PUT"); });
        },
        30000));
    book.finishBeforeExit(std::chrono::milliseconds(200));
    EXPECT_FALSE(book.controller().isRunning());
    // Stopping the sync leaves the book as it was before.
    EXPECT_EQ(SnapshotOf(desk.book()), before);
    // The sync token read before the stuck PUT is still saved.
    EXPECT_EQ(LoadSyncState(desk.directory()).syncToken, QStringLiteral("t1"));
}

} // namespace
} // namespace telvox::sharing
