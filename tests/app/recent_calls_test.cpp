// SPDX-License-Identifier: MIT
// The calls remembered: the dial pad keeps each call placed, Up and Down in
// its number field walk back through them, and the phone book's "Chiamate
// recenti" lists, filters, calls again, removes and clears them.
#include "app/connect_windows.h"
#include "dialer/call_history.h"
#include "forms/dial_pad/MainUnit.h"
#include "forms/rubrica/InserisciUnit.h"
#include "forms/rubrica/RubricaUnit.h"
#include "forms/rubrica/recent_calls_window.h"
#include "phonebook/phonebook_document.h"

#include "fake_platform.h"
#include "find_control.h"
#include "scripted_prompter.h"
#include "temp_env.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace telvox {
namespace {

using test::control;

// Information message that each call whose port opens brings up; every successful dial here must
// expect it with the prompter before the key or click that places the call.
const QString kPickUp = QStringLiteral("Alzare la cornetta e cliccare su OK");

// Builds the real dial pad, phone book, entry and recent-calls windows over a phone book and call
// history in a temporary folder; services, prompter and ports come from test::FakePlatform, so
// dialling writes to ports.written and messages go to the scripted prompter.
class RecentCalls : public ::testing::Test, public test::FakePlatform
{
protected:
    RecentCalls()
    {
        ConnectWindows(formMain, nullptr, formRubrica, formInserisci, phoneBook);
        // Links the dial pad, the phone book window and the recent-calls window to one
        // CallHistory; the tests below rely on it for calls from formMain to reach the history and
        // the list.
        ConnectRecentCalls(formMain, formRubrica, formChiamate, history);
    }

    void openBook(const QByteArray& content)
    {
        QFile f(QDir(dir.path()).filePath("rubrica.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        formRubrica.show();
        // Waits until the document reports the book loaded, so the name lookups of later calls see
        // its contacts.
        ASSERT_TRUE(QTest::qWaitFor([this] { return phoneBook.loaded(); }));
    }

    // Types a number into the dial pad and presses Enter there.
    void callTyped(const QString& number)
    {
        // Clearing first keeps text left by an earlier call from being prefixed to number.
        field()->clear();
        QTest::keyClicks(field(), number);
        // The message comes up while Return is handled, so it is expected beforehand; verify fails
        // the test if it was not shown.
        prompter.expectMessage(MessageKind::Information, kPickUp);
        QTest::keyClick(field(), Qt::Key_Return);
        prompter.verify();
    }

    QLineEdit* field() { return control<QLineEdit>(&formMain, "FLD_Numero"); }
    QTreeView* list() { return control<QTreeView>(&formChiamate, "Elenco"); }
    // The tests read column 1 as the contact name, 2 as the number as typed and 3 as the outcome,
    // with row 0 the newest call.
    QString cell(int row, int column) { return list()->model()->index(row, column).data().toString(); }

    test::TempXdg xdg;
    QTemporaryDir dir;
    // Members are built in declaration order, so dir exists before these paths are taken from it.
    PhoneBookDocument phoneBook{dir.path().toStdString()};
    CallHistory history{QDir(dir.path()).filePath("chiamate.csv").toStdString()};
    TFormMain formMain{services};
    TFormRubrica formRubrica{services, phoneBook};
    TFormInserisci formInserisci{services};
    TFormChiamate formChiamate{prompter, history};
};

TEST_F(RecentCalls, EachCallIsKeptWithTheContactItsNumberBelongsTo)
{
    openBook("Rossi;Mario;Tel. 06 123 45\r\nBianchi;Anna;333 1234\r\n");
    callTyped("06-12345");
    // With the port refusing to open, the second call fails with COMOPENERROR but must still be
    // recorded with that outcome.
    ports.opens = false;
    prompter.expectMessage(MessageKind::Error, "Impossibile aprire la porta si cimunicazione: COM1");
    prompter.expectMessage(MessageKind::Information,
                           "Chiamata non riuscita!\nIl sistema ha riportato il seguente errre:\nCOMOPENERROR");
    field()->setText("+39 333 1234");
    formMain.callButton()->click();
    prompter.verify();

    // A fresh CallHistory read from the file checks what reached the disk; an empty string from
    // load means no error.
    CallHistory reread(history.file());
    ASSERT_EQ(reread.load(), "");
    ASSERT_EQ(reread.calls().size(), 2u);
    const CallRecord& first = reread.calls()[0];
    EXPECT_EQ(first.dialled, "0612345");
    EXPECT_EQ(first.typed, "06-12345");
    EXPECT_EQ(first.name, "Rossi Mario");
    EXPECT_EQ(first.mode, "Diretta");
    EXPECT_EQ(first.outcome, "OK");
    EXPECT_EQ(reread.calls()[1].name, "Bianchi Anna");
    EXPECT_EQ(reread.calls()[1].dialled, "3331234");
    EXPECT_EQ(reread.calls()[1].outcome, "COMOPENERROR");
}

TEST_F(RecentCalls, UpAndDownInTheNumberFieldWalkTheNumbersCalledAndEnterCallsTheOneShown)
{
    for (const char* number : {"0611", "0622", "0633"})
        callTyped(number);
    formMain.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&formMain));
    field()->setFocus();
    field()->clear();
    // 07 is the text being typed; Down past the newest call gives it back, as the step table
    // shows.
    QTest::keyClicks(field(), "07");
    struct Step
    {
        Qt::Key key;
        const char* shown;
    } steps[] = {{Qt::Key_Up, "0633"}, {Qt::Key_Up, "0622"},   {Qt::Key_Up, "0611"},
                 {Qt::Key_Up, "0611"}, {Qt::Key_Down, "0622"}, {Qt::Key_Down, "0633"},
                 {Qt::Key_Down, "07"}, {Qt::Key_Up, "0633"},   {Qt::Key_Up, "0622"}};
    for (const Step& step : steps) {
        QTest::keyClick(field(), step.key);
        EXPECT_EQ(field()->text(), step.shown);
    }
    // Emptied so the check below sees only this call's ATDT command.
    ports.written.clear();
    prompter.expectMessage(MessageKind::Information, kPickUp);
    QTest::keyClick(field(), Qt::Key_Return);
    prompter.verify();
    EXPECT_TRUE(ports.written.startsWith("ATDT0622\r\n")) << ports.written.constData();
    // Calling it made it the newest.
    QTest::keyClick(field(), Qt::Key_Up);
    // Redialling 0622 made it the newest call, so the first Up shows it rather than 0633.
    EXPECT_EQ(field()->text(), "0622");
}

TEST_F(RecentCalls, TheListIsFilteredCallsAgainRemovesAndClears)
{
    openBook("Rossi;Mario;06 111\r\n");
    for (const char* number : {"06 111", "0622", "0633"})
        callTyped(number);

    // Ctrl+H in the phone book window opens the list.
    formRubrica.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&formRubrica));
    QTest::keyClick(&formRubrica, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return formChiamate.isVisible(); }));
    ASSERT_EQ(list()->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, 2), "0633"); // newest first
    EXPECT_EQ(cell(2, 1), "Rossi Mario");
    EXPECT_EQ(cell(2, 3), "OK");

    auto* filter = control<QLineEdit>(&formChiamate, "Filtro");
    // The filter ignores case: rossi matches Rossi Mario, leaving only the call to 06 111.
    QTest::keyClicks(filter, "rossi");
    ASSERT_EQ(list()->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 2), "06 111");

    // Enter calls the number shown again through the dial pad.
    ports.written.clear();
    prompter.expectMessage(MessageKind::Information, kPickUp);
    QTest::keyClick(filter, Qt::Key_Return);
    prompter.verify();
    EXPECT_TRUE(ports.written.startsWith("ATDT06111\r\n")) << ports.written.constData();
    // The filter is still set, and the new call to 06 111 also belongs to Rossi, so it becomes a
    // second row.
    EXPECT_EQ(list()->model()->rowCount(), 2); // the new call is listed too

    filter->clear();
    ASSERT_EQ(list()->model()->rowCount(), 4);
    list()->setFocus();
    // Unfiltered, row 0 is the redial of 06 111 and row 1 is 0633; deleting it moves 0622 up to
    // row 1 and leaves three calls in the file.
    list()->setCurrentIndex(list()->model()->index(1, 0)); // 0633
    QTest::keyClick(list(), Qt::Key_Delete);
    ASSERT_EQ(list()->model()->rowCount(), 3);
    EXPECT_EQ(cell(1, 2), "0622");
    CallHistory reread(history.file());
    reread.load();
    EXPECT_EQ(reread.calls().size(), 3u);

    // Answering No keeps all three rows; only Yes empties the list and the file.
    prompter.expectMessage(MessageKind::Confirmation, "Cancellare tutte le chiamate recenti?", Answer::No);
    control<QPushButton>(&formChiamate, "Svuota")->click();
    EXPECT_EQ(list()->model()->rowCount(), 3);
    prompter.expectMessage(MessageKind::Confirmation, "Cancellare tutte le chiamate recenti?", Answer::Yes);
    control<QPushButton>(&formChiamate, "Svuota")->click();
    EXPECT_EQ(list()->model()->rowCount(), 0);
    reread.load();
    EXPECT_TRUE(reread.calls().empty());
}

} // namespace
} // namespace telvox
