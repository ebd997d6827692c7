// SPDX-License-Identifier: MIT
// Buttons that show only a picture must still have a name a screen reader can
// speak: the name the accessibility interface reports, not just a tooltip.
#include "forms/dial_pad/MainUnit.h"
#include "forms/rubrica/RubricaUnit.h"
#include "phonebook/phonebook_document.h"

#include "fake_platform.h"
#include "find_control.h"
#include "scripted_prompter.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace telvox {
namespace {

using test::control;

class AccessibleNames : public ::testing::Test, public test::FakePlatform
{
protected:
    QTemporaryDir dir;

    struct Case
    {
        const char* button;
        QString name;
    };

    // The name as assistive technology reads it, through the widget's
    // accessibility interface.
    static void expectNames(QWidget* window, std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            auto* button = control<QToolButton>(window, c.button);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->text().isEmpty()); // a picture button: no visible text to fall back on
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), QAccessible::Button);
            EXPECT_EQ(face->text(QAccessible::Name).toStdString(), c.name.toStdString());
            EXPECT_EQ(button->accessibleName().toStdString(), c.name.toStdString());
        }
    }
};

TEST_F(AccessibleNames, DialPadPictureButtonsAreNamedAfterTheirHints)
{
    TFormMain form(services);
    expectNames(&form, {{"Rubrica", "Rubrica"}, {"Setup", "Setup"}, {"Info", "Informazioni"}});
}

TEST_F(AccessibleNames, PhoneBookToolBarButtonsAreNamedAfterTheirHints)
{
    PhoneBookDocument document(dir.path().toStdString());
    TFormRubrica form(services, document);
    expectNames(&form, {
                           {"BTN_Aggiungi", "Aggiungi contatto alla rubrica"},
                           {"SpeedButton1", "Modifica/Aggiungi Dati"},
                           {"BTN_Cancella", "Cancella selezione"},
                           {"BTN_Cerca", "Cerca..."},
                           {"BTN_CercaAncora", "Cerca Ancora...."},
                           {"BTN_SU", "Sposta SU"},
                           {"BTN_GIU", "Sposta GIU"},
                           {"BTN_URL", "Visualizza pagina Web selezionata"},
                           {"BTN_Email", "Invia E-Mail a indirizzo selezionato"},
                           {"BTN_Chiama", "Chiama numero selezionato"},
                           {"BTN_Comprimi", "Comprimi albero rubrica"},
                           {"BTN_Espandi", "Espandi albero rubrica"},
                       });
}

} // namespace
} // namespace telvox
