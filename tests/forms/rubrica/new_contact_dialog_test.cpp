// SPDX-License-Identifier: MIT
#include "forms/rubrica/InserisciUnit.h"
#include "phonebook/file/phonebook_file.h"
#include "phonebook/phonebook_document.h"

#include "fakes.h"
#include "find_control.h"
#include "scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox {
namespace {

using test::control;

// Drives the new-contact dialog as a user would and checks what reaches a phone book document. The
// fixture wires the dialog's contactEntered signal to the document's addTypedContact, so each
// accepted Inserisci click files the memo lines under the typed surname and first name. Tests
// cover the fixed layout and tab order, and the beep and focus given to a blank name. They also
// cover how memo text is split, trimmed and cut, what the saved rubrica.csv holds, doubling on a
// repeated insert, and that the fields survive closing the dialog until Nuovo clears them.
class NewContactDialog : public ::testing::Test
{
protected:
    // The typed contacts are filed in a phone book, as at start-up.
    NewContactDialog()
    {
        // Without this connection a click on Inserisci would reach no document, and every contact
        // count checked below would stay zero.
        QObject::connect(&dialog, &TFormInserisci::contactEntered,
                         [this](const std::vector<std::string>& lines) { document.addTypedContact(lines); });
    }

    QLineEdit* edit(const char* name) { return control<QLineEdit>(&dialog, name); }
    QPlainTextEdit* memo() { return control<QPlainTextEdit>(&dialog, "AltreInfo"); }
    QPushButton* button(const char* name) { return control<QPushButton>(&dialog, name); }

    // Fills the fields directly rather than by key presses, keeping any surrounding blanks, so
    // trimming is left to the dialog.
    void type(const QString& surname, const QString& firstName, const QString& info)
    {
        edit("Cognome")->setText(surname);
        edit("Nome")->setText(firstName);
        memo()->setPlainText(info);
    }

    // The first-name node of a contact, or null when the tree has none.
    const Node* contact(const std::string& surname, const std::string& firstName)
    {
        // Walks the three levels below the root (group, surname, first name) comparing texts
        // exactly, so a name trimmed on insert must be looked up in its trimmed form.
        for (const auto& group : document.book().root()->children()) {
            for (const auto& s : group->children()) {
                if (s->text() != surname)
                    continue;
                for (const auto& f : s->children()) {
                    if (f->text() == firstName)
                        return f.get();
                }
            }
        }
        return nullptr;
    }

    // The result is empty both when the contact is missing and when it has no lines, which is why
    // tests pair it with contact() where the difference matters.
    std::vector<std::string> infoLines(const std::string& surname, const std::string& firstName)
    {
        std::vector<std::string> lines;
        if (const Node* f = contact(surname, firstName)) {
            for (const auto& info : f->children())
                lines.emplace_back(info->text());
        }
        return lines;
    }

    // Members are built in declaration order: the temporary folder first, because the document
    // takes its path, and the fakes before the dialog, which receives them through Services.
    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
    test::RecordingSerialPorts ports;
    test::FixedTelephony telephony;
    test::RecordingLinkOpener links;
    PhoneBookDocument document{dir.path().toStdString()};
    TFormInserisci dialog{Services{prompter, ports, telephony, links}};
};

TEST_F(NewContactDialog, ControlsHaveTheirNamesPlacesAndTexts)
{
    EXPECT_EQ(dialog.windowTitle(), "Inserisci nuovo contatto");
    // The size is fixed, with minimum and maximum equal; the rows below pin each control's
    // rectangle in dialog coordinates.
    EXPECT_EQ(dialog.size(), QSize(340, 249));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());

    struct Case
    {
        const char* name;
        QRect geometry;
    } fields[] = {
        {"Cognome", {56, 10, 273, 21}},      {"Nome", {56, 38, 273, 21}},      {"AltreInfo", {6, 90, 327, 115}},
        {"BTN_Inserisci", {6, 220, 75, 25}}, {"BTN_Nuovo", {86, 220, 75, 25}}, {"BTN_Esci", {258, 220, 75, 25}},
    };
    for (const Case& c : fields) {
        SCOPED_TRACE(c.name);
        auto* w = control<QWidget>(&dialog, c.name);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->geometry(), c.geometry);
    }

    struct LabelCase
    {
        const char* name;
        QPoint position;
        const char* text;
    } labels[] = {
        {"Label1", {6, 14}, "Cognome"},
        {"Label2", {6, 42}, "Nome"},
        {"Label3", {6, 68}, "Altre Info (Tel. , Fax, e-mail, web, Indirizzo, etc)"},
    };
    for (const LabelCase& c : labels) {
        SCOPED_TRACE(c.name);
        auto* l = control<QLabel>(&dialog, c.name);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->pos(), c.position);
        EXPECT_EQ(l->text(), c.text);
    }
    // No button is default or auto-default, which is why Return in a field presses nothing in
    // EnterAndEscapePressNoButton.
    for (const char* name : {"BTN_Inserisci", "BTN_Nuovo", "BTN_Esci"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(button(name)->autoDefault());
        EXPECT_FALSE(button(name)->isDefault());
    }
    EXPECT_EQ(memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Tab order: Cognome, Nome, AltreInfo, Inserisci, Nuovo, Esci.
    const char* order[] = {"Cognome", "Nome", "AltreInfo", "BTN_Inserisci", "BTN_Nuovo", "BTN_Esci"};
    // Each step skips widgets with NoFocus, such as the labels, so only focusable controls are
    // compared with the listed order.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        QWidget* next = control<QWidget>(&dialog, order[i])->nextInFocusChain();
        while (next && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        EXPECT_EQ(next, control<QWidget>(&dialog, order[i + 1]));
    }
}

TEST_F(NewContactDialog, BlankNameBeepsAndFocusesTheField)
{
    struct Case
    {
        const char* name;
        QString surname;
        QString firstName;
        const char* focused;
    } cases[] = {
        {"empty surname", "", "Mario", "Cognome"},        {"surname of blanks", " \t ", "Mario", "Cognome"},
        {"surname tested first", "", "", "Cognome"},      {"empty first name", "Rossi", "", "Nome"},
        {"first name of blanks", "Rossi", "   ", "Nome"},
    };
    // Shown so that focusWidget reports real focus; the memo takes focus before each click, so a
    // passing check proves the dialog moved it.
    dialog.show();
    int beeps = 0;
    // The prompter's beep count is never reset, so row k expects k beeps in all. A blank surname
    // is reported before a blank first name, and whitespace-only text counts as blank.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.surname, c.firstName, "0612345");
        memo()->setFocus();
        button("BTN_Inserisci")->click();
        EXPECT_EQ(prompter.beeps(), ++beeps);
        EXPECT_EQ(dialog.focusWidget(), edit(c.focused));
        // A refused insert files nothing and leaves the document unmodified.
        EXPECT_EQ(document.book().contactCount(), 0u);
        EXPECT_FALSE(document.modified());
    }
}

TEST_F(NewContactDialog, MemoLinesBecomeInformationLines)
{
    struct Case
    {
        const char* name;
        QString memo;
        std::vector<std::string> want;
    };
    // Trace of the blanks row: the text splits at line breaks into "  06 123 \t" and " a ; b ;; ".
    // Each line is split at ';', every part is trimmed and empty parts are dropped, leaving "06
    // 123", "a" and "b". The last row expects 5000 x cut to 4096.
    const std::vector<Case> cases = {
        {"empty memo", "", {}},
        {"only a line break", "\n", {}},
        {"number in groups comes back as typed", "06 1234 5678", {"06 1234 5678"}},
        {"empty lines and a final break add nothing", "111\n\n222\n", {"111", "222"}},
        {"utf-8 letters", "Località Prato", {"Località Prato"}},
        {"quote marks stay single", "note \"quoted\"", {"note \"quoted\""}},
        {"a ; divides a line, no quote marks added", "casa;ufficio", {"casa", "ufficio"}},
        {"quote marks around a line stay", "\"Villa Rosa\"\n(nota)", {"\"Villa Rosa\"", "(nota)"}},
        {"blanks around a line and its parts go", "  06 123 \t\n a ; b ;; ", {"06 123", "a", "b"}},
        {"long line cut", QString(5000, u'x'), {std::string(4096, 'x')}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new contact for every row, so rows do not merge.
        const std::string firstName = "Nome" + std::to_string(++n);
        // The names are typed with blanks around them but looked up trimmed, so every row also
        // checks that the dialog trims both names.
        type("  De Luca ", QString::fromStdString(" " + firstName + " "), c.memo);
        button("BTN_Inserisci")->click();
        EXPECT_TRUE(contact("De Luca", firstName));
        EXPECT_EQ(infoLines("De Luca", firstName), c.want);
        EXPECT_TRUE(document.modified());
    }
    EXPECT_EQ(prompter.beeps(), 0);
}

// More lines than one contact line carries are handed on in further lines
// of the same names: the contact gets every line, in order.
TEST_F(NewContactDialog, ManyMemoLinesAreAllKept)
{
    QStringList typed;
    std::vector<std::string> want;
    for (int i = 1; i <= 25; ++i) {
        typed << (i == 5 ? QString("a;b") : QString::number(i));
        if (i == 5) {
            want.push_back("a");
            want.push_back("b");
        } else {
            want.push_back(std::to_string(i));
        }
    }
    type("Rossi", "Mario", typed.join('\n'));
    button("BTN_Inserisci")->click();
    EXPECT_EQ(infoLines("Rossi", "Mario"), want);
    // The further lines of the same names merge into one contact rather than adding contacts.
    EXPECT_EQ(document.book().contactCount(), 1u);
    EXPECT_TRUE(document.modified());
}

// Typed as a user types: the tree and the saved file hold the memo lines as
// they were typed, a ";" dividing a line in two.
TEST_F(NewContactDialog, TypedMemoLinesReachTheSavedFileAsTyped)
{
    // Keys go through the real widgets, so the memo's line break comes from Return, not from set
    // text.
    dialog.show();
    QTest::keyClicks(edit("Cognome"), "Rossi");
    QTest::keyClicks(edit("Nome"), "Mario");
    QTest::keyClicks(memo(), "note \"quoted\"");
    QTest::keyClick(memo(), Qt::Key_Return);
    QTest::keyClicks(memo(), "casa;ufficio");
    QTest::mouseClick(button("BTN_Inserisci"), Qt::LeftButton);
    EXPECT_EQ(infoLines("Rossi", "Mario"), (std::vector<std::string>{"note \"quoted\"", "casa", "ufficio"}));

    // An empty rubrica.csv exists before the save. Afterwards the whole file must be one CR LF
    // ended line of the names and the three parts joined by ';', with the quote marks written
    // unchanged.
    QFile empty(QDir(dir.path()).filePath("rubrica.csv"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    ASSERT_EQ(SavePhoneBook(document.book(), dir.path().toStdString()), 2);
    QFile saved(QDir(dir.path()).filePath("rubrica.csv"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), "Rossi;Mario;note \"quoted\";casa;ufficio\r\n");
}

TEST_F(NewContactDialog, InsertingTwiceDoublesTheInformation)
{
    type("Rossi", "Mario", "0612345\nmario@example.com");
    // A second click appends the same lines again under the one contact; duplicates are kept and
    // the contact count stays at 1.
    button("BTN_Inserisci")->click();
    button("BTN_Inserisci")->click();
    EXPECT_EQ(infoLines("Rossi", "Mario"),
              (std::vector<std::string>{"0612345", "mario@example.com", "0612345", "mario@example.com"}));
    EXPECT_EQ(document.book().contactCount(), 1u);
}

TEST_F(NewContactDialog, EnterAndEscapePressNoButton)
{
    // The fields are filled before the dialog is shown. Return and Escape in the first-name field
    // neither insert, nor hide the dialog, nor clear the field.
    type("Rossi", "Mario", "0612345");
    dialog.show();
    QTest::keyClick(edit("Nome"), Qt::Key_Return);
    QTest::keyClick(edit("Nome"), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(document.book().contactCount(), 0u);
    EXPECT_EQ(edit("Nome")->text(), "Mario");
}

TEST_F(NewContactDialog, ReopenedDialogKeepsItsFieldsUntilNuovo)
{
    dialog.show();
    type("Rossi", "Mario", "0612345\n");
    // Esci hides the dialog with a Rejected result but keeps the fields. Only Nuovo empties all
    // three and returns focus to Cognome, even from another field, and neither button files a
    // contact.
    button("BTN_Esci")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    dialog.show();
    EXPECT_EQ(edit("Cognome")->text(), "Rossi");
    EXPECT_EQ(edit("Nome")->text(), "Mario");
    EXPECT_EQ(memo()->toPlainText(), "0612345\n");

    edit("Nome")->setFocus();
    button("BTN_Nuovo")->click();
    EXPECT_TRUE(edit("Cognome")->text().isEmpty());
    EXPECT_TRUE(edit("Nome")->text().isEmpty());
    EXPECT_TRUE(memo()->toPlainText().isEmpty());
    EXPECT_EQ(dialog.focusWidget(), edit("Cognome"));
    EXPECT_EQ(document.book().contactCount(), 0u);
}

} // namespace
} // namespace telvox
