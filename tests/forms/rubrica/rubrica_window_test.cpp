// SPDX-License-Identifier: MIT
// The phone book window: its controls and their bindings, the first load,
// and the editing commands.
#include "rubrica_fixture.h"

#include "forms/rubrica/phonebook_model.h"

#include "find_control.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <optional>

namespace telvox::test {
namespace {

const char* const kBook = "Rossi;Mario;Tel. 111;Casa 222;http://www.rossi.it;E-Mail: mario@rossi.it";

// What a control is expected to do, told apart by its visible effect.
enum class Does {
    AddContact,
    AddInfo,
    Delete,
    Search,
    SearchAgain,
    MoveUp,
    MoveDown,
    OpenLink,
    SendEmail,
    Call,
    Collapse,
    Expand,
    Import,
    Close
};

// Fixture shared by the toolbar, main-menu and popup tests. Each control is paired with a Does
// value, and expectRuns checks that command the same way whichever control starts it.
class RubricaBindings : public RubricaWindow
{
protected:
    // Every test here starts from kBook, so Mario always has the four lines that the move, link,
    // e-mail and call checks act on.
    RubricaBindings() { open({kBook}); }

    QModelIndex indexOf(std::initializer_list<const char*> path) { return form.model().indexFor(node(path)); }

    // Sets the stage for the command, runs `trigger` and checks the effect.
    void expectRuns(Does does, const std::function<void()>& trigger)
    {
        // Resolved before the command runs, so the move checks read Mario's children after the
        // swap through the same parent node.
        Node* mario = node({"R", "Rossi", "Mario"});
        switch (does) {
        case Does::AddContact: {
            bool opened = false;
            // A zero-delay timer fires only from an event loop. If `opened` is true after trigger
            // returns, the insert dialog was shown while trigger was still running. Rejecting it
            // lets trigger return and adds no contact.
            QTimer::singleShot(0, &formInserisci, [&] {
                opened = formInserisci.isVisible();
                formInserisci.reject();
            });
            trigger();
            EXPECT_TRUE(opened);
            break;
        }
        case Does::AddInfo:
            // With nothing selected, adding information only shows this plain message. The
            // expectation queued on the prompter is the whole check.
            selectNothing();
            prompter.expectMessage(MessageKind::Plain, "Non avete selezionato alcun nome o dato/informazione!");
            trigger();
            break;
        case Does::Delete: {
            // Selects the root. Delete refuses it with exactly one beep and asks nothing.
            select({});
            const int beeps = prompter.beeps();
            trigger();
            EXPECT_EQ(prompter.beeps(), beeps + 1);
            break;
        }
        case Does::Search:
            // The answer is std::nullopt, so the search prompt is cancelled and nothing is
            // searched. The check is that the prompt appeared with this title, text and empty
            // default.
            prompter.expectInput("Ricerca", "Stringa o numero da cercare", "", std::nullopt);
            trigger();
            break;
        case Does::SearchAgain:
            // "zzz" is not in the book. Searching again from the root must reach the end and
            // report it.
            form.setLastSearch("zzz");
            select({});
            prompter.expectMessage(MessageKind::Plain,
                                   "Raggiunta la fine della rubrica\nsenza trovare la stringa cercata!");
            trigger();
            break;
        case Does::MoveUp:
        case Does::MoveDown: {
            const int row = 1 + (does == Does::MoveUp ? 1 : 0);
            // The text is copied before the command, so the check follows the line that was at
            // `row`, not whatever sits there afterwards.
            const std::string text(mario->child(row)->text());
            form.selectNode(mario->child(row));
            trigger();
            const int moved = row + (does == Does::MoveUp ? -1 : 1);
            EXPECT_EQ(mario->child(moved)->text(), text);
            EXPECT_EQ(form.selectedNode(), mario->child(moved));
            break;
        }
        case Does::OpenLink:
            select({"R", "Rossi", "Mario", "http://www.rossi.it"});
            trigger();
            // The link opener records each request. A web line is passed as it stands, while an
            // e-mail line gets a "mailto:" prefix.
            EXPECT_EQ(links.opened, QStringList{"http://www.rossi.it"});
            break;
        case Does::SendEmail:
            select({"R", "Rossi", "Mario", "mario@rossi.it"});
            trigger();
            EXPECT_EQ(links.opened, QStringList{"mailto:mario@rossi.it"});
            break;
        case Does::Call:
            select({"R", "Rossi", "Mario", "Tel. 111"});
            trigger();
            // Calling "Tel. 111" puts only the digits into the number field and starts exactly one
            // call. Callers clear `calls` first so the count is exact.
            EXPECT_EQ(numberField(), "111");
            EXPECT_EQ(calls.count(), 1);
            break;
        case Does::Collapse:
            // Everything is opened first, so a closed root and a closed group "R" prove that the
            // command collapsed them.
            form.tree()->expandAll();
            trigger();
            EXPECT_FALSE(form.tree()->isExpanded(indexOf({})));
            EXPECT_FALSE(form.tree()->isExpanded(indexOf({"R"})));
            break;
        case Does::Expand:
            // Everything is closed first. Mario's branch is the deepest one with children, so
            // finding it open shows the command expanded every level.
            form.tree()->collapseAll();
            trigger();
            EXPECT_TRUE(form.tree()->isExpanded(indexOf({"R", "Rossi", "Mario"})));
            break;
        case Does::Import:
            // std::nullopt cancels the open-file dialog, so nothing is imported.
            prompter.expectOpenFile(std::nullopt);
            trigger();
            break;
        case Does::Close:
            trigger();
            // Hides the window, so the tables that run this command put it last.
            EXPECT_FALSE(form.isVisible());
            break;
        }
        // Runs after every case, so any message, input or file dialog queued above must have been
        // asked for by the command.
        prompter.verify();
    }

    // Object names in menu order, separators included, which is how the menu test checks where the
    // separators sit.
    QStringList actionNames(const QWidget* menu) const
    {
        QStringList names;
        for (const QAction* action : menu->actions())
            names.append(action->objectName());
        return names;
    }
};

// Twelve 40x40 buttons at y 4, all inside Panel1. Their left edges come from the table, and
// consecutive lefts differ by 42 to 49 pixels.
TEST_F(RubricaBindings, ToolButtonsSitInTheirPlacesAndRunTheirCommands)
{
    struct Case
    {
        const char* name;
        int left;
        const char* hint;
        Does does;
    };
    const Case cases[] = {
        {"BTN_Aggiungi", 2, "Aggiungi contatto alla rubrica", Does::AddContact},
        {"SpeedButton1", 44, "Modifica/Aggiungi Dati", Does::AddInfo},
        {"BTN_Cancella", 86, "Cancella selezione", Does::Delete},
        {"BTN_Cerca", 135, "Cerca...", Does::Search},
        {"BTN_CercaAncora", 177, "Cerca Ancora....", Does::SearchAgain},
        {"BTN_SU", 226, "Sposta SU", Does::MoveUp},
        {"BTN_GIU", 268, "Sposta GIU", Does::MoveDown},
        {"BTN_URL", 317, "Visualizza pagina Web selezionata", Does::OpenLink},
        {"BTN_Email", 360, "Invia E-Mail a indirizzo selezionato", Does::SendEmail},
        {"BTN_Chiama", 403, "Chiama numero selezionato", Does::Call},
        {"BTN_Comprimi", 450, "Comprimi albero rubrica", Does::Collapse},
        {"BTN_Espandi", 492, "Espandi albero rubrica", Does::Expand},
    };
    auto* panel = control<QWidget>(&form, "Panel1");
    ASSERT_NE(panel, nullptr);
    // A height of 47 together with y = tree top - 47 puts the panel directly on top of the tree,
    // with no gap.
    EXPECT_EQ(panel->height(), 47);
    EXPECT_EQ(panel->y(), form.tree()->y() - 47);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = control<QToolButton>(&form, c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), panel);
        EXPECT_EQ(button->geometry(), QRect(c.left, 4, 40, 40));
        EXPECT_EQ(button->toolTip(), c.hint);
        EXPECT_TRUE(button->autoRaise());
        EXPECT_FALSE(button->icon().isNull());
        // Cleared per case because expectRuns compares exact lists and counts, and an earlier case
        // may have opened a link or placed a call.
        links.opened.clear();
        calls.clear();
        expectRuns(c.does, [button] { button->click(); });
    }
}

TEST_F(RubricaBindings, MainMenuItemsRunTheirCommands)
{
    struct Case
    {
        const char* name;
        const char* caption;
        Does does;
    };
    const Case cases[] = {
        {"NuovoContatto1", "&Nuovo Contatto..", Does::AddContact},
        {"NuoveInformazioni1", "Nuove &Informazioni", Does::AddInfo},
        {"Elimina1", "&Elimina", Does::Delete},
        {"ImportaRubrica1", "&Importa Rubrica...", Does::Import},
        {"Espandi1", "&Espandi", Does::Expand},
        {"Comprimi1", "&Comprimi", Does::Collapse},
        {"SpostaSU1", "Sposta &SU", Does::MoveUp},
        {"SpostaGIU1", "Sposta &GIU", Does::MoveDown},
        {"rova1", "&Trova", Does::Search},
        {"rovaAncora1", "Trova &Ancora", Does::SearchAgain},
        {"ChiamaNumero1", "&Chiama Numero", Does::Call},
        {"ApricollegamentoWEB1", "&Apri collegamento WEB", Does::OpenLink},
        {"InviaEMail1", "&Invia E-Mail", Does::SendEmail},
        {"Esci1", "&Esci", Does::Close}, // last: it hides the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* action = control<QAction>(&form, c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.caption);
        // Menu items carry no keyboard shortcut; only the '&' mnemonics in their captions.
        EXPECT_TRUE(action->shortcut().isEmpty());
        links.opened.clear();
        calls.clear();
        expectRuns(c.does, [action] { action->trigger(); });
    }
}

TEST_F(RubricaBindings, MenusHoldTheirItemsInOrder)
{
    struct Case
    {
        const char* menu;
        const char* caption;
        QStringList items;
    };
    const Case cases[] = {
        {"Rubrica1",
         "&Rubrica",
         {"NuovoContatto1", "NuoveInformazioni1", "Elimina1", "ImportaRubrica1", "EsportaRubrica1", "RubricaCondivisa1",
          "N3", "Esci1"}},
        {"Vista1", "&Vista", {"Espandi1", "Comprimi1", "N4", "SpostaSU1", "SpostaGIU1"}},
        {"Ricerche1", "&Ricerche", {"rova1", "rovaAncora1"}},
        {"Accessori1", "Accessori", {"ChiamaNumero1", "ApricollegamentoWEB1", "InviaEMail1", "N5", "ChiamateRecenti1"}},
    };
    auto* bar = control<QMenuBar>(&form, "MainMenu1");
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (const QAction* action : bar->actions())
        menus.append(action->menu()->objectName());
    EXPECT_EQ(menus, (QStringList{"Rubrica1", "Vista1", "Ricerche1", "Accessori1"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        auto* menu = control<QMenu>(&form, c.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), c.caption);
        // These lists include separators (N3, N4, N5) and items with no Does entry, such as
        // EsportaRubrica1 and ChiamateRecenti1. Only their presence and position are checked.
        EXPECT_EQ(actionNames(menu), c.items);
    }
    auto* popup = control<QMenu>(&form, "PopupMenu1");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(actionNames(popup),
              (QStringList{"PUP_Chiama", "PUP_EMail", "ApriWeb1", "N1", "PUP_Aggiungi", "PUP_AggiungiDato",
                           "PUP_Elimina", "N2", "PUP_Comprimi", "PUP_Espandi", "SU1", "GIU1"}));
    // N1 is looked up inside the popup and N3 from the whole window, so each separator is found
    // where it is declared.
    EXPECT_TRUE(control<QAction>(popup, "N1")->isSeparator());
    EXPECT_TRUE(control<QAction>(&form, "N3")->isSeparator());
}

TEST_F(RubricaBindings, PopupItemsRunTheirCommands)
{
    struct Case
    {
        const char* name;
        const char* caption;
        Does does;
    };
    // The popup offers no search or import commands. Otherwise it reuses the same checks as the
    // toolbar and main menu.
    const Case cases[] = {
        {"PUP_Chiama", "Chiama Numero Tel.", Does::Call},
        {"PUP_EMail", "Invia E-Mail a indirizzo selezionato", Does::SendEmail},
        {"ApriWeb1", "Apri indirizzo Web selezionato", Does::OpenLink},
        {"PUP_Aggiungi", "Aggiungi Contatto", Does::AddContact},
        {"PUP_AggiungiDato", "Aggiungi dati/e-mail/altro...", Does::AddInfo},
        {"PUP_Elimina", "Elimina voce selezionata", Does::Delete},
        {"PUP_Comprimi", "Comprimi albero", Does::Collapse},
        {"PUP_Espandi", "Espandi tutto l'albero", Does::Expand},
        {"SU1", "Sposta elemento in SU", Does::MoveUp},
        {"GIU1", "Sposta elemento in GIU", Does::MoveDown},
    };
    auto* popup = control<QMenu>(&form, "PopupMenu1");
    ASSERT_NE(popup, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* action = control<QAction>(popup, c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.caption);
        links.opened.clear();
        calls.clear();
        expectRuns(c.does, [action] { action->trigger(); });
    }
}

TEST_F(RubricaBindings, RightClickOpensThePopupWithoutMovingTheSelection)
{
    // Mario stays selected while the pointer is on his "Casa 222" line. The test shows that the
    // right click does not select the line under it.
    Node* mario = select({"R", "Rossi", "Mario"});
    const QRect line = form.tree()->visualRect(indexOf({"R", "Rossi", "Mario", "Casa 222"}));
    ASSERT_TRUE(line.isValid());
    auto* popup = control<QMenu>(&form, "PopupMenu1");

    // The right-button press and release reach the viewport first. The context-menu event is then
    // sent by hand with the local and global forms of the same point, in that order.
    QTest::mouseClick(form.tree()->viewport(), Qt::RightButton, {}, line.center());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, line.center(),
                                form.tree()->viewport()->mapToGlobal(line.center()));
    QApplication::sendEvent(form.tree()->viewport(), &menuEvent);

    EXPECT_EQ(form.selectedNode(), mario);
    EXPECT_TRUE(popup->isVisible());
    // Closed here so the popup does not stay open after the test.
    popup->close();
}

// --- The window and its first activation ------------------------------------

TEST_F(RubricaWindow, StartsWithTheRootAndTheLetterGroupsOnly)
{
    // No open() call, so the first activation has not run yet: no file read, nothing modified, no
    // previous search.
    EXPECT_TRUE(form.FirstActivation());
    EXPECT_FALSE(form.Modified());
    EXPECT_TRUE(form.LastSearch().empty());
    EXPECT_EQ(form.windowTitle(), "Rubrica");
    EXPECT_FALSE(form.windowIcon().isNull());
    const Node* root = document.book().root();
    // A fresh book holds 27 empty groups under the root and no contacts.
    ASSERT_EQ(root->childCount(), 27);
    for (const auto& group : root->children())
        EXPECT_EQ(group->childCount(), 0);

    QTreeView* tree = control<QTreeView>(&form, "Albero");
    ASSERT_EQ(tree, form.tree());
    EXPECT_TRUE(tree->isHeaderHidden());
    EXPECT_TRUE(tree->rootIsDecorated());
    EXPECT_EQ(tree->indentation(), 19);
    EXPECT_FALSE(tree->isSortingEnabled());
    EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(166, 202, 240));
    // Labels are edited only with the edit key or by clicking an item that is already selected.
    // Enter is left free for calling.
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

TEST_F(RubricaWindow, FirstShowLoadsTheFileAndLaterShowsDoNotReload)
{
    // The blank middle line is skipped: two contacts load and the book is not marked modified.
    open({"Rossi;Mario;Tel. 111", "", "Bianchi;Luca"});

    EXPECT_FALSE(form.FirstActivation());
    EXPECT_FALSE(form.Modified());
    EXPECT_NE(node({"R", "Rossi", "Mario", "Tel. 111"}), nullptr);
    EXPECT_NE(node({"B", "Bianchi", "Luca"}), nullptr);
    // 548x339 is the outer frame, centred on the screen the window is on.
    EXPECT_EQ(form.frameGeometry().size(), QSize(548, 339));
    EXPECT_EQ(form.frameGeometry().center(), form.screen()->geometry().center());

    form.hide();
    // The file changes while the window is hidden. Showing it again does not reread the file, so
    // Verdi never appears and the count stays 2.
    writeFile("rubrica.csv", {"Verdi;Anna"});
    form.show();
    EXPECT_EQ(node({"V", "Verdi"}), nullptr);
    EXPECT_EQ(document.book().contactCount(), 2u);
}

TEST_F(RubricaWindow, MergedLinesInTheFileSetModified)
{
    // Lines that differ only in letter case merge into one contact whose lines keep file order.
    // Because the book no longer matches the file, Modified is set.
    open({"Rossi;Mario;1", "ROSSI;MARIO;2"});
    EXPECT_TRUE(form.Modified());
    EXPECT_EQ(childTexts(node({"R", "Rossi", "Mario"})), (std::vector<std::string>{"1", "2"}));
}

TEST_F(RubricaWindow, WithoutAFileTheSampleContactShowsAndModifiedIsSet)
{
    form.show();
    // When no book exists, the first show writes rubrica.csv holding one sample contact and marks
    // the book modified.
    EXPECT_TRUE(QFile::exists(filePath("rubrica.csv")));
    EXPECT_EQ(document.book().contactCount(), 1u);
    EXPECT_TRUE(form.Modified());
    EXPECT_FALSE(form.FirstActivation());
}

TEST_F(RubricaWindow, ActivationGivesTheTreeTheFocus)
{
    open({kBook});
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.tree()->hasFocus(); }));
}

TEST_F(RubricaWindow, HiddenAndShownAgainTheEditsStay)
{
    open({kBook});
    select({"R", "Rossi", "Mario"});
    prompter.expectInput("Aggiunta dati", "Inserire il dato da aggiungere alla voce selezionata:", "", "Fax 999");
    form.AggiungiInfo();
    // Esci only hides the window. The added "Fax 999" line and the Modified flag are still there
    // when it is shown again.
    form.Esci1Click();
    EXPECT_FALSE(form.isVisible());

    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Modified());
    EXPECT_NE(node({"R", "Rossi", "Mario", "Fax 999"}), nullptr);
}

// --- Editing ----------------------------------------------------------------

class RubricaEditing : public RubricaWindow
{
protected:
    // Two contacts, so deletion checks can compare against contactCount() == 2.
    RubricaEditing() { open({kBook, "Bianchi;Luca;Tel. 5"}); }
};

TEST_F(RubricaEditing, DeleteRefusesTheRootAGroupAndAnUnconfirmedRequestWithABeep)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> path;
        bool asked;
    };
    // The root and a group are refused without a question. A surname asks for confirmation, and
    // answering No also ends in one beep.
    const Case cases[] = {
        {"root", {}, false},
        {"group", {"R"}, false},
        {"declined", {"R", "Rossi"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.path);
        if (c.asked)
            prompter.expectMessage(MessageKind::Confirmation,
                                   "Attenzione!\nE' stato richiesto di cancellare:\n    Rossi\nProcedo?", Answer::No);
        const int beeps = prompter.beeps();
        form.BTN_CancellaClick();
        prompter.verify();
        EXPECT_EQ(prompter.beeps(), beeps + 1);
        EXPECT_EQ(document.book().contactCount(), 2u);
        EXPECT_FALSE(form.Modified());
    }
    // With nothing selected, delete changes nothing. No beep count is asserted for this case.
    selectNothing();
    form.BTN_CancellaClick();
    EXPECT_EQ(document.book().contactCount(), 2u);
}

TEST_F(RubricaEditing, ConfirmedDeleteTakesTheNodeWithItsSubtree)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> path;
        const char* parent;
        std::vector<std::string> left; // the parent's children afterwards
    };
    // The cases run in order on the same book: "Casa 222" goes first, then Mario (Rossi stays with
    // no children), then Bianchi, which leaves "B" empty. None of them beeps.
    const Case cases[] = {
        {"information line",
         {"R", "Rossi", "Mario", "Casa 222"},
         "Mario",
         {"Tel. 111", "http://www.rossi.it", "mario@rossi.it"}},
        {"only first name: the surname stays", {"R", "Rossi", "Mario"}, "Rossi", {}},
        {"surname", {"B", "Bianchi"}, "B", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* target = select(c.path);
        Node* parent = target->parent();
        prompter.expectMessage(MessageKind::Confirmation,
                               QString("Attenzione!\nE' stato richiesto di cancellare:\n    ") +
                                   QString::fromStdString(std::string(target->text())) + "\nProcedo?",
                               Answer::Yes);
        form.BTN_CancellaClick();
        prompter.verify();
        EXPECT_EQ(parent->text(), c.parent);
        EXPECT_EQ(childTexts(parent), c.left);
        EXPECT_TRUE(form.Modified());
    }
    EXPECT_EQ(prompter.beeps(), 0);
}

TEST_F(RubricaEditing, ACommittedLabelEditGivesTheInformationImageAndSetsModifiedOnlyOnChange)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> path;
        const char* typed;
        int image;
        bool modified;
    };
    // The label is kept exactly as typed, blanks and case included. Its image is reassigned from
    // the text: "  Tel 333  " becomes 5, like the telephone lines. Modified follows only a real
    // change, so "MARIO" counts as one, while the root retyped as "Rubrica" does not.
    const Case cases[] = {
        {"first name unchanged", {"R", "Rossi", "Mario"}, "Mario", 9, false},
        {"case differs", {"R", "Rossi", "Mario"}, "MARIO", 9, true},
        {"surname, blanks kept", {"B", "Bianchi"}, "  Tel 333  ", 5, true},
        {"root", {}, "Rubrica", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so each case sees only its own change.
        document.setModified(false);
        Node* target = node(c.path);
        ASSERT_TRUE(form.model().setData(form.model().indexFor(target), QString(c.typed)));
        EXPECT_EQ(target->text(), c.typed);
        EXPECT_EQ(target->image(), c.image);
        EXPECT_EQ(form.Modified(), c.modified);
    }
}

TEST_F(RubricaEditing, ARenamedGroupRefusesNewContacts)
{
    Node* b = node({"B"});
    // Renaming group "B" to "Bee" stops it from taking new B surnames. Only Bianchi stays under
    // it, while "Alberti" still files under A.
    form.model().setData(form.model().indexFor(b), QString("Bee"));
    document.addContactLine("Bruni;Anna;1");
    document.addContactLine("Alberti;Ugo;2");
    EXPECT_EQ(childTexts(b), std::vector<std::string>{"Bianchi"});
    EXPECT_NE(node({"A", "Alberti", "Ugo"}), nullptr);
}

TEST_F(RubricaEditing, AddInformationAppendsTheTrimmedValueUnderTheFirstName)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> path;
        const char* shown;
        std::optional<QString> typed;
        std::vector<std::string> want; // Mario's lines afterwards
        int image;                     // of the added line
    };
    const std::vector<std::string> before{"Tel. 111", "Casa 222", "http://www.rossi.it", "mario@rossi.it"};
    auto plus = [&](const char* line) {
        auto lines = before;
        lines.push_back(line);
        return lines;
    };
    // The prompt is prefilled with the selected line's text, or left empty on a first name. The
    // value is trimmed and appended as Mario's last line. "Fax 333 444" gets image 6 and the
    // e-mail line gets 8. Unlike loading, where kBook's "E-Mail: " prefix was dropped, the typed
    // text is kept whole. Blank or cancelled input adds nothing.
    const Case cases[] = {
        {"from the first name", {"R", "Rossi", "Mario"}, "", "  Fax 333 444 \t", plus("Fax 333 444"), 6},
        {"from a line, unchanged", {"R", "Rossi", "Mario", "Casa 222"}, "Casa 222", "Casa 222", plus("Casa 222"), 5},
        {"no rewriting of an address", {"R", "Rossi", "Mario"}, "", "E-Mail: A@B.it", plus("E-Mail: A@B.it"), 8},
        {"blank", {"R", "Rossi", "Mario"}, "", "   ", before, 0},
        {"cancelled", {"R", "Rossi", "Mario", "Tel. 111"}, "Tel. 111", std::nullopt, before, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.setModified(false);
        Node* selected = select(c.path);
        Node* mario = node({"R", "Rossi", "Mario"});
        prompter.expectInput("Aggiunta dati", "Inserire il dato da aggiungere alla voce selezionata:", c.shown,
                             c.typed);
        form.AggiungiInfo();
        prompter.verify();
        EXPECT_EQ(childTexts(mario), c.want);
        EXPECT_EQ(form.Modified(), c.want != before);
        EXPECT_EQ(form.selectedNode(), selected);
        if (c.want != before) {
            const Node* added = mario->child(mario->childCount() - 1);
            EXPECT_EQ(added->image(), c.image);
            PhoneBook& book = document.book();
            // The added line is removed again, so every case starts from `before` and the last
            // child is always the one just added.
            book.remove(const_cast<Node*>(added));
        }
    }
}

TEST_F(RubricaEditing, AddInformationAboveAFirstNameOpensTheNewContactDialog)
{
    // For the root, a group and a surname, the same command opens the new-contact dialog instead
    // of asking for a line. Rejecting it leaves the book unmodified.
    for (auto path : {std::initializer_list<const char*>{}, {"R"}, {"R", "Rossi"}}) {
        select(path);
        bool opened = false;
        QTimer::singleShot(0, &formInserisci, [&] {
            opened = formInserisci.isVisible();
            formInserisci.reject();
        });
        form.AggiungiInfo();
        EXPECT_TRUE(opened);
    }
    EXPECT_FALSE(form.Modified());
}

TEST_F(RubricaEditing, MoveSwapsALineWithItsNeighbourAndTheSelectionFollows)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> path;
        int steps; // negative: up
        std::vector<std::string> want;
        const char* selected; // text of the selected node afterwards
    };
    const std::vector<std::string> before{"Tel. 111", "Casa 222", "http://www.rossi.it", "mario@rossi.it"};
    // The image each line shows: telephone, telephone, web, e-mail.
    const std::map<std::string, int> images{
        {"Tel. 111", 5}, {"Casa 222", 5}, {"http://www.rossi.it", 11}, {"mario@rossi.it", 8}};
    // Moves stop quietly at either end and never move a first name. "up twice" takes the web
    // address from index 2 to 1 to 0. "down twice" takes "Tel. 111" from 0 to 1 to 2.
    const Case cases[] = {
        {"up on the first line", {"R", "Rossi", "Mario", "Tel. 111"}, -1, before, "Tel. 111"},
        {"down on the last line", {"R", "Rossi", "Mario", "mario@rossi.it"}, +1, before, "mario@rossi.it"},
        {"a first name", {"R", "Rossi", "Mario"}, -1, before, "Mario"},
        {"up twice",
         {"R", "Rossi", "Mario", "http://www.rossi.it"},
         -2,
         {"http://www.rossi.it", "Tel. 111", "Casa 222", "mario@rossi.it"},
         "http://www.rossi.it"},
        {"down twice",
         {"R", "Rossi", "Mario", "Tel. 111"},
         +2,
         {"Casa 222", "http://www.rossi.it", "Tel. 111", "mario@rossi.it"},
         "Tel. 111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.setModified(false);
        Node* mario = node({"R", "Rossi", "Mario"});
        // Start each case from the same order.
        for (int i = 0; i < 4; ++i) {
            const std::string& text = before[static_cast<size_t>(i)];
            document.book().setText(mario->child(i), text);
            document.book().setImage(mario->child(i), images.at(text));
        }
        select(c.path);
        for (int i = 0; i < std::abs(c.steps); ++i)
            c.steps < 0 ? form.SU1Click() : form.GIU1Click();
        EXPECT_EQ(childTexts(mario), c.want);
        EXPECT_EQ(form.selectedNode()->text(), c.selected);
        EXPECT_EQ(form.Modified(), c.want != before);
    }
    // After all the swaps, each line's image still matches its text: images travel with their
    // labels.
    for (const auto& line : node({"R", "Rossi", "Mario"})->children())
        EXPECT_EQ(line->image(), images.at(std::string(line->text()))) << line->text();
    // With nothing selected, both moves do nothing and never beep. The beep count of zero also
    // covers the end-of-list and first-name cases above.
    selectNothing();
    form.SU1Click();
    form.GIU1Click();
    EXPECT_EQ(prompter.beeps(), 0);
}

TEST_F(RubricaEditing, PlusMinusAndEnterTypedInTheTree)
{
    Node* mario = node({"R", "Rossi", "Mario"});
    select({"R", "Rossi", "Mario", "Casa 222"});
    // On an information line, "+" moves the line up and "-" moves it down. "Casa 222" goes from
    // index 1 to 0, then down twice to 2, and the selection follows it.
    QTest::keyClick(form.tree(), Qt::Key_Plus, Qt::NoModifier);
    EXPECT_EQ(childTexts(mario).front(), "Casa 222");
    QTest::keyClick(form.tree(), Qt::Key_Minus, Qt::NoModifier);
    QTest::keyClick(form.tree(), Qt::Key_Minus, Qt::NoModifier);
    EXPECT_EQ(childTexts(mario)[2], "Casa 222");
    EXPECT_EQ(form.selectedNode(), mario->child(2));

    // The keys still reach the tree: on a first name, where they move
    // nothing, "-" and "+" close and open the branch.
    select({"R", "Rossi", "Mario"});
    const QModelIndex marioIndex = form.model().indexFor(mario);
    QTest::keyClick(form.tree(), Qt::Key_Minus, Qt::NoModifier);
    EXPECT_FALSE(form.tree()->isExpanded(marioIndex));
    QTest::keyClick(form.tree(), Qt::Key_Plus, Qt::NoModifier);
    EXPECT_TRUE(form.tree()->isExpanded(marioIndex));

    select({"R", "Rossi", "Mario", "Tel. 111"});
    // Enter on a telephone line places the call rather than starting a label edit.
    QTest::keyClick(form.tree(), Qt::Key_Return);
    EXPECT_EQ(numberField(), "111");
    EXPECT_EQ(calls.count(), 1);
    EXPECT_EQ(form.tree()->viewport()->findChild<QLineEdit*>(), nullptr) << "Enter opened the label editor";
}

TEST_F(RubricaEditing, F2EditsTheLabelInPlaceAndEnterCommitsIt)
{
    Node* mario = select({"R", "Rossi", "Mario"});
    QTest::keyClick(form.tree(), Qt::Key_F2);
    auto* editor = form.tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "F2 did not open the label editor";
    // The trailing blank is typed on purpose: the committed label keeps it, and the text now reads
    // as a telephone, so the image becomes 5.
    editor->setText("Tel. 06 123 ");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits after returning to the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mario->text() != "Mario"; }));

    EXPECT_EQ(mario->text(), "Tel. 06 123 ");
    EXPECT_EQ(mario->image(), 5); // a telephone number now
    EXPECT_TRUE(form.Modified());
    EXPECT_EQ(calls.count(), 0); // the Enter belonged to the editor
}

TEST_F(RubricaEditing, SelectingANodeOpensItAndClosesTheBranchLeftBehind)
{
    QTreeView* tree = form.tree();
    auto expanded = [&](std::initializer_list<const char*> path) {
        return tree->isExpanded(form.model().indexFor(node(path)));
    };
    // Selecting Mario opens his branch and the groups above it.
    select({"R", "Rossi", "Mario"});
    EXPECT_TRUE(expanded({"R", "Rossi", "Mario"}));
    EXPECT_TRUE(expanded({"R"}));

    // Moving to Bianchi closes every level of the Rossi branch, up to group "R", while the root
    // stays open.
    select({"B", "Bianchi"});
    EXPECT_TRUE(expanded({"B", "Bianchi"}));
    EXPECT_FALSE(expanded({"R", "Rossi", "Mario"}));
    EXPECT_FALSE(expanded({"R", "Rossi"}));
    EXPECT_FALSE(expanded({"R"}));
    EXPECT_TRUE(expanded({}));
}

TEST_F(RubricaEditing, CollapseAndExpandAllLeaveModifiedAlone)
{
    // Opening or closing the whole tree only changes what is shown, so Modified stays false.
    form.PUP_EspandiClick();
    EXPECT_TRUE(form.tree()->isExpanded(form.model().indexFor(node({"B", "Bianchi", "Luca"}))));
    form.PUP_ComprimiClick();
    EXPECT_FALSE(form.tree()->isExpanded(form.model().indexFor(node({}))));
    EXPECT_FALSE(form.Modified());
}

} // namespace
} // namespace telvox::test
