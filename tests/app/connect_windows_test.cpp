// SPDX-License-Identifier: MIT
// The windows as start-up links them: a number called in the phone book is
// dialled by the dial pad, a contact typed in the new-contact dialog lands in
// the phone book that the dial pad saves at exit.
#include "app/connect_windows.h"
#include "forms/dial_pad/MainUnit.h"
#include "forms/rubrica/InserisciUnit.h"
#include "forms/rubrica/RubricaUnit.h"
#include "forms/rubrica/phonebook_model.h"
#include "phonebook/phonebook_document.h"

#include "fake_platform.h"
#include "find_control.h"
#include "scripted_prompter.h"
#include "temp_env.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace telvox {
namespace {

using test::control;

const QString kPickUp = QStringLiteral("Alzare la cornetta e cliccare su OK");

class ConnectedWindows : public ::testing::Test, public test::FakePlatform
{
protected:
    ConnectedWindows() { ConnectWindows(formMain, nullptr, formRubrica, formInserisci, phoneBook); }

    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Writes rubrica.csv and opens the phone book window, which loads it.
    void openBook(const QByteArray& content)
    {
        QFile f(file("rubrica.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        formRubrica.show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return phoneBook.loaded(); }));
    }

    // Selects the information line `row` of the only contact and presses the
    // phone book's call button.
    void callLine(int row)
    {
        const Node* contact = phoneBook.book().group(18)->child(0)->child(0); // R, Rossi, Mario
        formRubrica.selectNode(contact->child(row));
        control<QToolButton>(&formRubrica, "BTN_Chiama")->click();
    }

    QLineEdit* numberField() { return control<QLineEdit>(&formMain, "FLD_Numero"); }

    test::TempXdg xdg;
    QTemporaryDir dir;
    PhoneBookDocument phoneBook{dir.path().toStdString()};
    TFormMain formMain{services};
    TFormRubrica formRubrica{services, phoneBook};
    TFormInserisci formInserisci{services};
};

// The dial pad calls the number with its own rules: while a call runs,
// Chiama is disabled, so a second number only lands in the field.
TEST_F(ConnectedWindows, ANumberCalledInThePhoneBookIsDialledByTheDialPad)
{
    openBook("Rossi;Mario;Tel. 06 123;Casa 06 456\r\n");
    prompter.expectMessage(MessageKind::Information, kPickUp).whileOpen([this] {
        EXPECT_EQ(numberField()->text(), "06123");
        callLine(1);
        EXPECT_EQ(numberField()->text(), "06456");
    });
    callLine(0);
    prompter.verify();
    EXPECT_EQ(ports.openedPorts, QList<int>{0});
    EXPECT_TRUE(ports.written.startsWith("ATDT06123\r\n")) << ports.written.constData();
    EXPECT_FALSE(ports.written.contains("06456"));
    EXPECT_FALSE(formMain.isVisible()); // the dial pad is not brought up by the phone book
}

TEST_F(ConnectedWindows, AContactTypedInTheDialogIsSavedWhenTheDialPadCloses)
{
    openBook("Rossi;Mario\r\n");
    bool typed = false;
    QTimer::singleShot(0, &formInserisci, [&] {
        control<QLineEdit>(&formInserisci, "Cognome")->setText("Bianchi");
        control<QLineEdit>(&formInserisci, "Nome")->setText("Anna");
        control<QPlainTextEdit>(&formInserisci, "AltreInfo")->setPlainText("333");
        control<QPushButton>(&formInserisci, "BTN_Inserisci")->click();
        typed = phoneBook.book().contactCount() == 2;
        control<QPushButton>(&formInserisci, "BTN_Esci")->click();
    });
    control<QToolButton>(&formRubrica, "BTN_Aggiungi")->click();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(formRubrica.Modified());
    EXPECT_TRUE(formRubrica.model().indexFor(phoneBook.book().group(2)->child(0)).isValid());

    formMain.show();
    EXPECT_TRUE(formMain.close());
    EXPECT_EQ(read("rubrica.csv"), "Bianchi;Anna;333\r\nRossi;Mario\r\n");
    EXPECT_EQ(read("rubrica.0"), "Rossi;Mario\r\n");
}

} // namespace
} // namespace telvox
