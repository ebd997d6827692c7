// SPDX-License-Identifier: MIT
// The phone book tree driven as a user drives it: mouse events go through the
// window, as the platform delivers them (press, release, and for a double
// click a second press followed by the double-click event), keys to the tree.
#include "rubrica_fixture.h"

#include "find_control.h"

#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <functional>

namespace telvox::test {
namespace {

class RubricaMouse : public RubricaWindow
{
protected:
    RubricaMouse() { open({"Rossi;Mario;Tel. 111", "Verdi;Anna;Tel. 222"}); }

    QTreeView* tree() { return form.tree(); }
    QModelIndex indexOf(std::initializer_list<const char*> path) { return form.model().indexFor(node(path)); }
    bool expanded(std::initializer_list<const char*> path) { return tree()->isExpanded(indexOf(path)); }

    // Scrolls the row into view and gives the centre of its label.
    QPoint rowCentre(std::initializer_list<const char*> path)
    {
        const QModelIndex index = indexOf(path);
        tree()->scrollTo(index);
        const QRect rect = tree()->visualRect(index);
        EXPECT_TRUE(rect.isValid()) << "row not shown";
        return rect.center();
    }

    // Points of the tree's viewport, sent through the window.
    QPoint inWindow(const QPoint& point) { return tree()->viewport()->mapTo(&form, point); }
    void click(const QPoint& point) { QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, inWindow(point)); }
    void doubleClick(const QPoint& point)
    {
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, inWindow(point));
    }

    // Tall enough to show every row of the little book, with room below.
    void showEveryRow()
    {
        form.resize(form.width(), 900);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree()->viewport()->height() > 800; }));
    }
};

// Selecting a row opens it and closes the branch left behind. When that
// branch lies above, the rows below it move up during the click: the row
// pressed must still be the one selected.
TEST_F(RubricaMouse, AClickSelectsTheRowPressedWhenTheBranchAboveCloses)
{
    struct Case
    {
        const char* name;
        bool everyRowShown; // the list cannot scroll to keep the row in place
    };
    for (const Case& c : {Case{"scrolled list", false}, Case{"every row shown", true}}) {
        SCOPED_TRACE(c.name);
        if (c.everyRowShown)
            showEveryRow();
        form.selectNode(node({}));
        click(rowCentre({"R"}));
        ASSERT_EQ(form.selectedNode(), node({"R"}));
        ASSERT_TRUE(expanded({"R"}));

        const QPoint pressed = rowCentre({"V"});
        click(pressed);
        EXPECT_EQ(form.selectedNode(), node({"V"}));
        EXPECT_TRUE(expanded({"V"}));
        EXPECT_FALSE(expanded({"R"}));
        const QRect shown = tree()->visualRect(indexOf({"V"}));
        EXPECT_TRUE(tree()->viewport()->rect().contains(shown.center())) << "the selected row left the view";
        if (!c.everyRowShown) {
            EXPECT_EQ(tree()->indexAt(pressed), indexOf({"V"})) << "the selected row moved from under the pointer";
        }

        const int beeps = prompter.beeps();
        control<QAction>(&form, "Elimina1")->trigger(); // a group: a beep, no question
        EXPECT_EQ(prompter.beeps(), beeps + 1);
    }
}

// A double click on a line below the selected branch calls that line, also
// when the rows move between the two clicks.
TEST_F(RubricaMouse, ADoubleClickCallsTheLinePressedWhenTheBranchAboveCloses)
{
    struct Case
    {
        const char* name;
        bool everyRowShown;
    };
    for (const Case& c : {Case{"scrolled list", false}, Case{"every row shown", true}}) {
        SCOPED_TRACE(c.name);
        if (c.everyRowShown)
            showEveryRow();
        form.selectNode(node({"R", "Rossi", "Mario", "Tel. 111"}));
        form.PUP_EspandiClick(); // every row shown, Verdi's below Rossi's
        calls.clear();

        doubleClick(rowCentre({"V", "Verdi", "Anna", "Tel. 222"}));
        EXPECT_EQ(form.selectedNode(), node({"V", "Verdi", "Anna", "Tel. 222"}));
        EXPECT_EQ(numberField(), "222");
        EXPECT_EQ(calls.count(), 1);
        EXPECT_FALSE(expanded({"R"}));
    }
}

TEST_F(RubricaMouse, TheEmptyAreaKeepsTheSelectionAndItsDoubleClickActsOnIt)
{
    showEveryRow();
    form.selectNode(node({"R", "Rossi", "Mario", "Tel. 111"}));
    const QPoint empty(tree()->viewport()->width() / 2, tree()->viewport()->height() - 5);
    ASSERT_FALSE(tree()->indexAt(empty).isValid());

    click(empty);
    EXPECT_EQ(form.selectedNode(), node({"R", "Rossi", "Mario", "Tel. 111"}));
    doubleClick(empty);
    EXPECT_EQ(form.selectedNode(), node({"R", "Rossi", "Mario", "Tel. 111"}));
    EXPECT_EQ(numberField(), "111");
    EXPECT_EQ(calls.count(), 1);
}

// A collapse that hides the selected node moves the selection to the nearest
// node still shown, so Enter and the commands act on what the user sees.
TEST_F(RubricaMouse, ACollapseThatHidesTheSelectionMovesItToTheNearestShownAncestor)
{
    struct Case
    {
        const char* name;
        std::function<void()> collapse;
        std::initializer_list<const char*> selected;
    };
    const Case cases[] = {
        {"Vista > Comprimi", [&] { control<QAction>(&form, "Comprimi1")->trigger(); }, {}},
        {"the box of the group",
         [&] {
             const QRect row = tree()->visualRect(indexOf({"R"}));
             click(QPoint(row.left() - tree()->indentation() / 2, row.center().y()));
         },
         {"R"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.selectNode(node({"R", "Rossi", "Mario", "Tel. 111"}));
        c.collapse();
        EXPECT_EQ(form.selectedNode(), node(c.selected));
        EXPECT_FALSE(tree()->isExpanded(indexOf(c.selected))) << "the collapsed node opened again";

        calls.clear();
        QTest::keyClick(tree(), Qt::Key_Return);
        EXPECT_EQ(calls.count(), 0) << "Enter called the hidden line";
        const int beeps = prompter.beeps();
        control<QAction>(&form, "Elimina1")->trigger(); // a group or the root: a beep, no question
        EXPECT_EQ(prompter.beeps(), beeps + 1);
    }
}

TEST_F(RubricaMouse, TheTreeTakingTheFocusWithNothingSelectedSelectsTheRoot)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree()->hasFocus(); }));
    EXPECT_EQ(form.selectedNode(), node({}));

    prompter.expectInput("Ricerca", "Stringa o numero da cercare", "", "verdi");
    control<QAction>(&form, "rova1")->trigger();
    prompter.verify();
    EXPECT_EQ(form.selectedNode(), node({"V", "Verdi"}));

    // Focus leaving and coming back with nothing selected.
    selectNothing();
    tree()->clearFocus();
    tree()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree()->hasFocus(); }));
    EXPECT_EQ(form.selectedNode(), node({}));
}

} // namespace
} // namespace telvox::test
