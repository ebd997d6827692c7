// SPDX-License-Identifier: MIT
#include "forms/rubrica/rubrica_menus.h"

#include "forms/common/images.h"
#include "forms/rubrica/RubricaUnit.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <initializer_list>

namespace telvox {

namespace {

using Command = void (TFormRubrica::*)();

// One tool bar button: object name, which is also the key for its icon, x position in the panel,
// tooltip, and the form method a click runs.
struct ToolButtonSpec
{
    const char* name;
    int left;
    const char* hint;
    // A form member taking no arguments, connected directly as the click's slot.
    Command command;
};

// The tool bar, left to right.
const ToolButtonSpec kToolButtons[] = {
    {"BTN_Aggiungi", 2, "Aggiungi contatto alla rubrica", &TFormRubrica::BTN_AggiungiClick},
    {"SpeedButton1", 44, "Modifica/Aggiungi Dati", &TFormRubrica::AggiungiInfo},
    {"BTN_Cancella", 86, "Cancella selezione", &TFormRubrica::BTN_CancellaClick},
    {"BTN_Cerca", 135, "Cerca...", &TFormRubrica::BTN_CercaClick},
    {"BTN_CercaAncora", 177, "Cerca Ancora....", &TFormRubrica::BTN_CercaAncoraClick},
    {"BTN_SU", 226, "Sposta SU", &TFormRubrica::SU1Click},
    {"BTN_GIU", 268, "Sposta GIU", &TFormRubrica::GIU1Click},
    {"BTN_URL", 317, "Visualizza pagina Web selezionata", &TFormRubrica::BTN_URLClick},
    {"BTN_Email", 360, "Invia E-Mail a indirizzo selezionato", &TFormRubrica::BTN_EmailClick},
    {"BTN_Chiama", 403, "Chiama numero selezionato", &TFormRubrica::AlberoDblClick},
    {"BTN_Comprimi", 450, "Comprimi albero rubrica", &TFormRubrica::PUP_ComprimiClick},
    {"BTN_Espandi", 492, "Espandi albero rubrica", &TFormRubrica::PUP_EspandiClick},
};

// A menu item; a null caption is a separator.
struct MenuItemSpec
{
    const char* name;
    const char* caption;
    // Null for separators, which then get no connection.
    Command command;
};

// One menu-bar menu; its items are an initializer_list so each menu's list can be written inline
// in the table below.
struct MenuSpec
{
    const char* name;
    const char* caption;
    std::initializer_list<MenuItemSpec> items;
};

// The tree's context menu; separators get object names too, since addItems names every action.
const MenuItemSpec kPopupItems[] = {
    {"PUP_Chiama", "Chiama Numero Tel.", &TFormRubrica::AlberoDblClick},
    {"PUP_EMail", "Invia E-Mail a indirizzo selezionato", &TFormRubrica::BTN_EmailClick},
    {"ApriWeb1", "Apri indirizzo Web selezionato", &TFormRubrica::BTN_URLClick},
    {"N1", nullptr, nullptr},
    {"PUP_Aggiungi", "Aggiungi Contatto", &TFormRubrica::BTN_AggiungiClick},
    {"PUP_AggiungiDato", "Aggiungi dati/e-mail/altro...", &TFormRubrica::AggiungiInfo},
    {"PUP_Elimina", "Elimina voce selezionata", &TFormRubrica::BTN_CancellaClick},
    {"N2", nullptr, nullptr},
    {"PUP_Comprimi", "Comprimi albero", &TFormRubrica::PUP_ComprimiClick},
    {"PUP_Espandi", "Espandi tutto l'albero", &TFormRubrica::PUP_EspandiClick},
    {"SU1", "Sposta elemento in SU", &TFormRubrica::SU1Click},
    {"GIU1", "Sposta elemento in GIU", &TFormRubrica::GIU1Click},
};

} // namespace

// Buttons are placed by fixed geometry, not a layout: 40 by 40 at each table entry's x, 4 pixels
// down. With no focus, a click leaves the keyboard focus where it was.
void BuildRubricaToolBar(TFormRubrica& form, QWidget* panel)
{
    for (const ToolButtonSpec& entry : kToolButtons) {
        auto* button = new QToolButton(panel);
        button->setObjectName(entry.name);
        button->setGeometry(entry.left, 4, 40, 40);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(images::toolbarImage(entry.name));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(entry.hint);
        button->setAccessibleName(entry.hint); // a picture alone says nothing to a screen reader
        QObject::connect(button, &QToolButton::clicked, &form, entry.command);
    }
}

QMenu* BuildRubricaMenus(TFormRubrica& form)
{
    // The generic parameter takes both a menu's initializer_list and the kPopupItems array.
    const auto addItems = [&form](QMenu* menu, const auto& items) {
        for (const MenuItemSpec& item : items) {
            // addSeparator also returns an action, so separators get their object name like any
            // item.
            QAction* action = item.caption ? menu->addAction(item.caption) : menu->addSeparator();
            action->setObjectName(item.name);
            if (item.command)
                QObject::connect(action, &QAction::triggered, &form, item.command);
        }
    };

    // The sharing item is connected to sharingRequested, a signal, so choosing it emits the signal
    // directly with no handler in between.
    const MenuSpec menus[] = {
        {"Rubrica1",
         "&Rubrica",
         {{"NuovoContatto1", "&Nuovo Contatto..", &TFormRubrica::BTN_AggiungiClick},
          {"NuoveInformazioni1", "Nuove &Informazioni", &TFormRubrica::AggiungiInfo},
          {"Elimina1", "&Elimina", &TFormRubrica::BTN_CancellaClick},
          {"ImportaRubrica1", "&Importa Rubrica...", &TFormRubrica::ImportaRubrica1Click},
          {"EsportaRubrica1", "Esporta...", &TFormRubrica::EsportaRubrica1Click},
          {"RubricaCondivisa1", "Rubrica condivisa...", &TFormRubrica::sharingRequested},
          {"N3", nullptr, nullptr},
          {"Esci1", "&Esci", &TFormRubrica::Esci1Click}}},
        {"Vista1",
         "&Vista",
         {{"Espandi1", "&Espandi", &TFormRubrica::PUP_EspandiClick},
          {"Comprimi1", "&Comprimi", &TFormRubrica::PUP_ComprimiClick},
          {"N4", nullptr, nullptr},
          {"SpostaSU1", "Sposta &SU", &TFormRubrica::SU1Click},
          {"SpostaGIU1", "Sposta &GIU", &TFormRubrica::GIU1Click}}},
        {"Ricerche1",
         "&Ricerche",
         {{"rova1", "&Trova", &TFormRubrica::BTN_CercaClick},
          {"rovaAncora1", "Trova &Ancora", &TFormRubrica::BTN_CercaAncoraClick}}},
        {"Accessori1",
         "Accessori",
         {{"ChiamaNumero1", "&Chiama Numero", &TFormRubrica::AlberoDblClick},
          {"ApricollegamentoWEB1", "&Apri collegamento WEB", &TFormRubrica::BTN_URLClick},
          {"InviaEMail1", "&Invia E-Mail", &TFormRubrica::BTN_EmailClick},
          {"N5", nullptr, nullptr},
          {"ChiamateRecenti1", "C&hiamate recenti", &TFormRubrica::ChiamateRecentiClick}}},
    };
    // menuBar() creates the bar the first time it is asked for.
    QMenuBar* bar = form.menuBar();
    bar->setObjectName("MainMenu1");
    for (const MenuSpec& entry : menus) {
        QMenu* menu = bar->addMenu(entry.caption);
        menu->setObjectName(entry.name);
        addItems(menu, entry.items);
    }

    // Ctrl+H works wherever the focus is in the window, also with the menus
    // closed.
    auto* recentCalls = bar->findChild<QAction*>("ChiamateRecenti1");
    // findChild searches all descendants, which reaches the action inside its menu.
    recentCalls->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // Attaching the action to the form too is what lets its shortcut work outside the menu.
    form.addAction(recentCalls);

    // Parented to the form, so it lives as long as the window; the caller gets it to show.
    auto* popup = new QMenu(&form);
    popup->setObjectName("PopupMenu1");
    addItems(popup, kPopupItems);
    return popup;
}

} // namespace telvox
