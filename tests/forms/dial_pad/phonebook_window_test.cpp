// SPDX-License-Identifier: MIT
// The phone book window beside the dial pad: showing and hiding it, docking it
// below the dial pad, and the save when the dial pad closes.
#include "forms/dial_pad/MainUnit.h"
#include "forms/rubrica/RubricaUnit.h"

#include "fake_platform.h"
#include "find_control.h"
#include "phonebook/phonebook_document.h"
#include "phonebook/tree/phonebook.h"
#include "scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "wait.h"

#include <gtest/gtest.h>

namespace telvox {
namespace {

using test::control;

// Tests how the dial pad form drives the phone book window beside it, through a shared
// PhoneBookDocument whose folder is a fresh temporary directory for each test. The book button
// toggles the window, and the book is read only on its first activation, so tests wait for
// FirstActivation() to turn false before changing the document. Closing the dial pad saves a
// modified book, rotating the old file into a numbered backup. Each error or confirmation the save
// raises is scripted on the prompter in order, and its Yes or No answer decides whether close()
// succeeds. readFile returns "<missing>" for a file that cannot be opened, so a comparison against
// expected content fails visibly instead of matching an empty read.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE in a void helper returns only from this helper, so a failed open leaves the calling
// test running and its later checks report the failure.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// services and prompter come from FakePlatform; the forms take them at construction.
class PhoneBookWindow : public ::testing::Test, public test::FakePlatform
{
protected:
    QTemporaryDir dir;
    // Members are built in declaration order, so dir exists before the document takes its path,
    // and the document exists before formRubrica binds to it.
    PhoneBookDocument document{dir.path().toStdString()};
    TFormMain formMain{services};
    TFormRubrica formRubrica{services, document};

    void SetUp() override
    {
        // Only the phone book form is handed to the dial pad; the first slot stays null in every
        // test here.
        formMain.setWindows(nullptr, &formRubrica);
        formMain.setPhoneBookDocument(&document);
    }

    // Joins a bare name onto the temporary folder, e.g. "rubrica.csv" becomes <dir>/rubrica.csv.
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QToolButton* bookButton() { return control<QToolButton>(&formMain, "Rubrica"); }

    // Opens the phone book window (which loads the file) and changes it.
    void openAndChange()
    {
        // The first click shows the window, which starts the load; the wait ensures the change
        // below lands after the loaded contacts.
        bookButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !formRubrica.FirstActivation(); }));
        document.addContactLine("Bianchi;Anna");
        // Without the modified flag the close below would have nothing to save.
        document.setModified();
        formMain.show();
    }

    static QString quitQuestion()
    {
        // The exact text asked whenever a save at close did not happen; prompts are compared
        // verbatim.
        return QString::fromUtf8("Non è stato possibile salvare le modifiche effetuate!\nVuoi uscire senza salvare?");
    }
};

TEST_F(PhoneBookWindow, TheBookButtonTogglesTheWindowAndLoadsOnlyOnce)
{
    writeFile(file("rubrica.csv"), "Rossi;Mario;06 123\r\n");
    // The first click both shows the window and triggers the load.
    bookButton()->click();
    ASSERT_TRUE(formRubrica.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formRubrica.FirstActivation(); }));
    EXPECT_EQ(document.book().contactCount(), 1u);
    // A freshly loaded book counts as unchanged, so closing now would not save.
    EXPECT_FALSE(formRubrica.Modified());

    bookButton()->click();
    EXPECT_FALSE(formRubrica.isVisible());

    // The file changes on disk while the window is hidden; reopening must not pick this up.
    writeFile(file("rubrica.csv"), "Rossi;Mario\r\nBianchi;Anna\r\n");
    bookButton()->click();
    EXPECT_TRUE(formRubrica.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&formRubrica));
    // holdsFor checks the count stays at 1 over a stretch of time, proving the second showing did
    // not reload.
    EXPECT_TRUE(test::holdsFor([&] { return document.book().contactCount() == 1u; }));
}

TEST_F(PhoneBookWindow, DocksBelowTheDialPadOnlyOnceOpened)
{
    formMain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&formMain));
    const QRect screen = formMain.screen()->geometry();
    // The dial pad settles with its frame one pixel below the screen's top; the docked rectangle
    // below is computed from that position.
    ASSERT_TRUE(QTest::qWaitFor([&] { return formMain.frameGeometry().top() == screen.top() + 1; }))
        << formMain.frameGeometry().top();

    const QRect before = formRubrica.geometry();
    // Before the book has ever been opened, a constrained resize leaves the phone book window
    // where it is.
    formMain.FormConstrainedResize();
    EXPECT_EQ(formRubrica.geometry(), before);

    writeFile(file("rubrica.csv"), "");
    bookButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formRubrica.FirstActivation(); }));
    formMain.FormConstrainedResize();
    const QRect pad = formMain.frameGeometry();
    // Right-aligned to the screen, directly below the pad and as wide as it. For a 1920×1080
    // screen at 0,0 and a 300×400 pad at top 1: left 1620, top 401, height 1080−400−25 = 655.
    const QRect docked(screen.right() + 1 - pad.width(), pad.bottom() + 1, pad.width(),
                       screen.height() - pad.height() - 25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return formRubrica.frameGeometry() == docked; }));
    // Repeated after the wait so a mismatch prints the actual geometry.
    EXPECT_EQ(formRubrica.frameGeometry(), docked);
}

TEST_F(PhoneBookWindow, ClosingWithTheBookNeverOpenedSavesNothing)
{
    formMain.show();
    EXPECT_TRUE(formMain.close());
    // An empty folder proves no book and no backup were written.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PhoneBookWindow, ClosingAfterAChangeSavesWithANewBackup)
{
    writeFile(file("rubrica.csv"), "Rossi;Mario\r\n");
    // rubrica.0 is already taken, so the backup of the loaded file must go to rubrica.1.
    writeFile(file("rubrica.0"), "old\r\n");
    bookButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formRubrica.FirstActivation(); }));
    document.addContactLine("Bianchi;Anna;333");
    document.setModified();

    formMain.show();
    EXPECT_TRUE(formMain.close());
    EXPECT_EQ(readFile(file("rubrica.1")), "Rossi;Mario\r\n");
    // The new contact is written ahead of Rossi even though it was added last.
    EXPECT_EQ(readFile(file("rubrica.csv")), "Bianchi;Anna;333\r\nRossi;Mario\r\n");
    // Closing the dial pad also hides the phone book window.
    EXPECT_FALSE(formRubrica.isVisible());
}

TEST_F(PhoneBookWindow, AFailedSaveAsksAndNoKeepsTheProgramRunning)
{
    writeFile(file("rubrica.csv"), "Rossi;Mario\r\n");
    bookButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formRubrica.FirstActivation(); }));
    document.addContactLine("Bianchi;Anna");
    document.setModified();
    // Removing the loaded file makes the save at close fail, which brings up the quit question.
    ASSERT_TRUE(QFile::remove(file("rubrica.csv")));

    const QString question =
        QString::fromUtf8("Non è stato possibile salvare le modifiche effetuate!\nVuoi uscire senza salvare?");
    formMain.show();
    prompter.expectMessage(MessageKind::Confirmation, question, Answer::No);
    // No cancels the close: the dial pad stays up and the unsaved change, two contacts, survives
    // for another try.
    EXPECT_FALSE(formMain.close());
    prompter.verify();
    EXPECT_TRUE(formMain.isVisible());
    EXPECT_TRUE(formRubrica.Modified());
    EXPECT_EQ(document.book().contactCount(), 2u);

    prompter.expectMessage(MessageKind::Confirmation, question, Answer::Yes);
    // Yes quits without saving, so no book or backup appears.
    EXPECT_TRUE(formMain.close());
    prompter.verify();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A save that fails part way (here the new file cannot be written: a folder
// holds its name) is reported, then the user is asked as for any save that
// did not happen: No keeps the program running, Yes ends it. rubrica.csv is
// never touched.
TEST_F(PhoneBookWindow, AfterAFailedSaveTheUserCanStillQuit)
{
    writeFile(file("rubrica.csv"), "Rossi;Mario\r\n");
    openAndChange();
    // The save writes a hidden temporary file first; a folder under that name makes the write fail
    // before rubrica.csv is touched.
    ASSERT_TRUE(QDir(dir.path()).mkdir(".rubrica.csv.tmp"));
    const QString error = QString::fromUtf8("Errore di scrittura su %1: è una cartella").arg(file(".rubrica.csv.tmp"));

    prompter.expectMessage(MessageKind::Error, error);
    prompter.expectMessage(MessageKind::Confirmation, quitQuestion(), Answer::No);
    EXPECT_FALSE(formMain.close());
    prompter.verify();
    EXPECT_TRUE(formMain.isVisible());
    EXPECT_TRUE(formRubrica.Modified());

    // The second close tries the save again, so the same error comes before the question.
    prompter.expectMessage(MessageKind::Error, error);
    prompter.expectMessage(MessageKind::Confirmation, quitQuestion(), Answer::Yes);
    EXPECT_TRUE(formMain.close());
    prompter.verify();
    EXPECT_EQ(readFile(file("rubrica.csv")), "Rossi;Mario\r\n");
    // Files skips the folder made above, and Hidden lets any leftover dot-file count, so this
    // proves neither a temporary file nor a backup was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rubrica.csv"});
}

// A book that could not be read (here a link to itself, which fails for
// root too) is replaced at exit only when the user agrees, and kept as the
// backup then.
TEST_F(PhoneBookWindow, ABookThatCouldNotBeReadIsReplacedOnlyWhenTheUserAgrees)
{
    // A relative link named rubrica.csv that points at itself, so opening it fails on the link
    // loop.
    ASSERT_TRUE(QFile::link("rubrica.csv", file("rubrica.csv")));
    prompter.expectMessage(
        MessageKind::Error,
        QString::fromUtf8("Impossibile leggere la rubrica:\n%1\n(troppi collegamenti simbolici, forse "
                          "un collegamento a se stesso)\nPrima di sostituire il file all'uscita "
                          "verrà chiesta conferma.")
            .arg(file("rubrica.csv")));
    openAndChange();
    prompter.verify();
    // The unreadable file contributed nothing; the only contact is the one openAndChange added.
    EXPECT_EQ(document.book().contactCount(), 1u);

    const QString replace = QString::fromUtf8("La rubrica non era leggibile all'apertura:\n%1\nVuoi sostituirla con la "
                                              "rubrica attuale? Il file attuale resterà come copia di riserva.")
                                .arg(file("rubrica.csv"));
    prompter.expectMessage(MessageKind::Confirmation, replace, Answer::No);
    // Refusing the replacement leaves the save undone, so the usual quit question follows.
    prompter.expectMessage(MessageKind::Confirmation, quitQuestion(), Answer::No);
    EXPECT_FALSE(formMain.close());
    prompter.verify();
    EXPECT_TRUE(QFileInfo(file("rubrica.csv")).isSymLink());
    // With the replacement refused, the link is untouched and no backup was made.
    EXPECT_FALSE(QFileInfo::exists(file("rubrica.0")));

    // Agreeing replaces the file and needs no quit question, since the save then succeeds.
    prompter.expectMessage(MessageKind::Confirmation, replace, Answer::Yes);
    EXPECT_TRUE(formMain.close());
    prompter.verify();
    EXPECT_EQ(readFile(file("rubrica.csv")), "Bianchi;Anna\r\n");
    // The unreadable link itself becomes rubrica.0, kept as the backup.
    EXPECT_TRUE(QFileInfo(file("rubrica.0")).isSymLink());
}

} // namespace
} // namespace telvox
