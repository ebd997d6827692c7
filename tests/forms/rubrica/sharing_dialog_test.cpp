// SPDX-License-Identifier: MIT
// The "Rubrica condivisa" dialog through its real widgets, against a real
// Radicale.
#include "carddav_server.h"
#include "desk.h"
#include "find_control.h"
#include "forms/rubrica/sharing_dialog.h"
#include "memory_secret_store.h"
#include "scripted_prompter.h"
#include "sharing/shared_book.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace telvox {
namespace {

using sharing::SharedBook;
using sharing::SharingConfig;
using test::CardDavServer;
using test::control;

class SharingDialogTest : public ::testing::Test
{
protected:
    // Every test here talks to a live Radicale server, so the fixture stops before the test body
    // if the server could not be started.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // The settings file lives in the fixture's temporary folder: SharedBook writes it there and
    // LoadSharingConfig reads it back, so no test touches a real configuration.
    QString confFile() const { return QDir(m_conf.path()).filePath(QStringLiteral("Telvox.conf")); }

    // Types the server root, the test user and the given password into the dialog's fields by
    // object name, just as a user would.
    void fill(SharingDialog& dialog, const QString& password)
    {
        control<QLineEdit>(&dialog, "ServerEdit")->setText(server.root().toString());
        control<QLineEdit>(&dialog, "UtenteEdit")->setText(QString::fromLatin1(CardDavServer::kUser));
        control<QLineEdit>(&dialog, "PasswordEdit")->setText(password);
    }
    static void search(SharingDialog& dialog)
    {
        // The search runs in the background after the click, so the helper polls
        // dialog.searching() for up to 60 s. The ASSERT inside this void helper only leaves the
        // helper, not the calling test.
        QTest::mouseClick(control<QPushButton>(&dialog, "CercaRubriche"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.searching(); }, 60000));
    }

    // One server, one settings folder, one in-memory secret store and one scripted prompter per
    // test, shared by every SharedBook and dialog the test builds.
    CardDavServer server{CardDavServer::Radicale};
    QTemporaryDir m_conf;
    test::MemorySecretStore store;
    test::ScriptedPrompter prompter;
};

TEST_F(SharingDialogTest, FindsTheAddressBookKeepsTheChoiceAndSyncsOnRequest)
{
    test::Desk desk({});
    desk.document().addContactLine("Rossi;Mario;06 1234");
    SharedBook book(desk.document(), store, prompter, confFile());
    SharingDialog dialog(prompter, book);
    dialog.show();
    const QString password = QString::fromLatin1(CardDavServer::kPassword);
    fill(dialog, password);
    search(dialog);
    auto* books = control<QComboBox>(&dialog, "RubricheCombo");
    // The test server offers exactly one address book, so the search must list one entry,
    // selected, whose data is that book's URL.
    ASSERT_EQ(books->count(), 1);
    EXPECT_EQ(books->currentData().toUrl(), server.addressBook());

    control<QCheckBox>(&dialog, "AttivaCheck")->setChecked(true);
    QTest::mouseClick(control<QDialogButtonBox>(&dialog, "Pulsanti")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const SharingConfig kept = sharing::LoadSharingConfig(confFile());
    EXPECT_TRUE(kept.enabled);
    EXPECT_EQ(kept.user, QString::fromLatin1(CardDavServer::kUser));
    EXPECT_EQ(kept.addressBook, server.addressBook());
    // The password goes into the secret store under the key derived from the saved settings. The
    // next check shows that the settings file itself never holds it in plain text.
    EXPECT_EQ(store.secrets.value(sharing::PasswordKey(kept)), password);
    QFile file(confFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_THAT(file.readAll().toStdString(), ::testing::Not(::testing::HasSubstr(CardDavServer::kPassword)));

    // Opened again: as it was left; "Sincronizza ora" sends the book.
    SharingDialog again(prompter, book);
    again.show();
    // A second dialog on the same SharedBook fills its fields from the saved settings and from the
    // secret store, including the password and the chosen book.
    EXPECT_EQ(control<QLineEdit>(&again, "PasswordEdit")->text(), password);
    EXPECT_EQ(control<QComboBox>(&again, "RubricheCombo")->currentData().toUrl(), server.addressBook());
    QTest::mouseClick(control<QPushButton>(&again, "SincronizzaOra"), Qt::LeftButton);
    // The sync starts at once on the click, so the controller must already be running. The test
    // then waits up to 60 s for it to finish.
    ASSERT_TRUE(book.controller().isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !book.controller().isRunning(); }, 60000));
    // A second, independent Desk built from the saved settings syncs from the server. Finding the
    // contact there proves the first book was really sent.
    test::Desk other(sharing::SyncSettingsFor(kept, password));
    other.sync();
    EXPECT_TRUE(other.contact("Rossi", "Mario").has_value());

    // Switched off.
    control<QCheckBox>(&again, "AttivaCheck")->setChecked(false);
    QTest::mouseClick(control<QDialogButtonBox>(&again, "Pulsanti")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Pressing Ok with the box unchecked saves the settings with enabled set to false.
    EXPECT_FALSE(sharing::LoadSharingConfig(confFile()).enabled);
}

TEST_F(SharingDialogTest, SaysWhyTheSearchFailed)
{
    test::Desk desk({});
    SharedBook book(desk.document(), store, prompter, confFile());
    SharingDialog dialog(prompter, book);
    dialog.show();
    fill(dialog, QStringLiteral("sbagliata"));
    // With a wrong password the search must show exactly this error. prompter.verify() fails the
    // test if the message was not shown, and no book may be listed.
    prompter.expectMessage(MessageKind::Error,
                           QStringLiteral("Ricerca delle rubriche non riuscita:\nNome utente o password errati."));
    search(dialog);
    prompter.verify();
    EXPECT_EQ(control<QComboBox>(&dialog, "RubricheCombo")->count(), 0);

    // Sharing on without an address book chosen is refused.
    control<QCheckBox>(&dialog, "AttivaCheck")->setChecked(true);
    // Ok with sharing on but no book chosen shows this error. The dialog stays open and the
    // settings file stays at the default SharingConfig, as if nothing had been saved.
    prompter.expectMessage(MessageKind::Error, QStringLiteral("Scegli una rubrica: premi \"Cerca rubriche\"."));
    QTest::mouseClick(control<QDialogButtonBox>(&dialog, "Pulsanti")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(sharing::LoadSharingConfig(confFile()), SharingConfig());
}

TEST_F(SharingDialogTest, PlainHttpToAnotherMachineWaitsForConsent)
{
    test::Desk desk({});
    SharedBook book(desk.document(), store, prompter, confFile());
    SharingDialog dialog(prompter, book);
    // A plain-http server address that is not this machine. Clicking search must first ask this
    // confirmation question; answered No, no search starts.
    control<QLineEdit>(&dialog, "ServerEdit")->setText(QStringLiteral("http://192.0.2.1:5232/"));
    prompter.expectMessage(MessageKind::Confirmation,
                           sharing::PlainHttpQuestion(QUrl(QStringLiteral("http://192.0.2.1:5232/"))), Answer::No);
    QTest::mouseClick(control<QPushButton>(&dialog, "CercaRubriche"), Qt::LeftButton);
    EXPECT_FALSE(dialog.searching()) << "nothing is sent without consent";
}

} // namespace
} // namespace telvox
