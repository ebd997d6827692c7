// SPDX-License-Identifier: MIT
#include "forms/rubrica/phonebook_model.h"

#include "phonebook/tree/phonebook.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox {
namespace {

// Checks the Qt item model laid over a phone book tree: a single root row, its 27 groups, then
// surname, first-name and information levels. It also checks that the model tracks every change
// made through the book. A QAbstractItemModelTester in fatal mode watches each signal, so any
// inconsistent insert, remove, move or reset aborts the test. Further tests check that persistent
// indexes follow their nodes when rows are filed before them or resorted. They also check how
// setData writes text directly or hands it to an edit handler.
class PhoneBookModelTest : public ::testing::Test
{
protected:
    // '?' maps to group 0 and 'A' to 'Z' to 1 to 26, so 'M' gives 13, matching row 13 under the
    // root.
    Node* group(char letter) { return book.group(letter == '?' ? 0 : letter - 'A' + 1); }
    QModelIndex indexOf(const Node* node) { return model.indexFor(node); }

    PhoneBook book;
    PhoneBookModel model{book};
    // Declared after book and model, so it is built last, over a model already tied to the book.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(PhoneBookModelTest, ShowsTheRootItsGroupsAndTheirNodes)
{
    book.addContactLine("Müller;Jörg;Tel. 555 123");

    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(model.data(root).toString(), "Rubrica");
    EXPECT_FALSE(model.parent(root).isValid());
    // 27 rows: the '?' group first, then one per letter.
    EXPECT_EQ(model.rowCount(root), 27);
    EXPECT_EQ(model.columnCount(root), 1);
    EXPECT_EQ(model.data(model.index(0, 0, root)).toString(), "?");
    EXPECT_EQ(model.data(model.index(13, 0, root)).toString(), "M");

    const QModelIndex surname = model.index(0, 0, model.index(13, 0, root));
    const QModelIndex firstName = model.index(0, 0, surname);
    const QModelIndex info = model.index(0, 0, firstName);
    EXPECT_EQ(model.data(surname).toString(), QString::fromUtf8("Müller"));
    EXPECT_EQ(model.data(firstName, Qt::EditRole).toString(), QString::fromUtf8("Jörg"));
    EXPECT_EQ(model.data(info).toString(), "Tel. 555 123");
    EXPECT_EQ(model.parent(info), firstName);
    // nodeFor and indexFor undo each other here: the index yields the book's own node, and that
    // node yields the same index back.
    EXPECT_EQ(PhoneBookModel::nodeFor(info), group('M')->child(0)->child(0)->child(0));
    EXPECT_EQ(indexOf(PhoneBookModel::nodeFor(info)), info);
    EXPECT_FALSE(model.data(info, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(model.flags(root) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(info) & Qt::ItemIsEditable);
}

TEST_F(PhoneBookModelTest, FollowsEveryChangeOfTheBook)
{
    // The tester checks every signal against the model as it changes.
    book.addContactLine("Rossi;Mario;Tel. 1");
    book.addContactLine("Rossi;Anna;Tel. 2");  // a first name sorted in
    book.addContactLine("ROSSI;MARIO;Tel. 3"); // a merge
    book.addContactLine("Bianchi;Luca;Fax 4;5;6");

    // Inside beginBatch and endBatch the four additions reach the model as exactly one reset
    // instead of separate row inserts.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    book.beginBatch();
    for (const char* line : {"Verdi;Giuseppe;1", "Neri;Bruno;2", "Rossa;Carla;3", "'t Hooft;Gerard;4"})
        book.addContactLine(line);
    book.endBatch();
    EXPECT_EQ(resets.count(), 1);

    // Trace: Luca starts with "Fax 4", "5" and "6"; the append adds a fourth line and the swap
    // puts "5" first. After setText and setImage on the added line, removing row 1 leaves "5", "6"
    // and the link, so 3 rows with the link at row 2.
    Node* luca = group('B')->child(0)->child(0);
    Node* added = book.appendChild(luca, "Via Roma 1", 10);
    book.swapTextAndImage(luca->child(0), luca->child(1));
    book.setText(added, "http://www.bianchi.it");
    book.setImage(added, 11);
    book.remove(luca->child(1));
    book.remove(group('R')->child(0)); // a surname with its subtree

    EXPECT_EQ(model.rowCount(indexOf(luca)), 3);
    EXPECT_EQ(model.data(model.index(2, 0, indexOf(luca))).toString(), "http://www.bianchi.it");
}

TEST_F(PhoneBookModelTest, PersistentIndexesStayOnTheirNodesWhenContactsAreFiledBeforeThem)
{
    book.addContactLine("Rossi;Mario;1");
    const QPersistentModelIndex rossi = indexOf(group('R')->child(0));
    const QPersistentModelIndex mario = indexOf(group('R')->child(0)->child(0));

    // Ricci sorts before Rossi, moving Rossi from row 0 to 1; Carla sorts before Mario in the same
    // way, and the persistent indexes must follow.
    book.addContactLine("Ricci;Anna;2");  // sorts in before Rossi
    book.addContactLine("Rossi;Carla;3"); // sorts in before Mario

    EXPECT_EQ(rossi.row(), 1);
    EXPECT_EQ(rossi.data().toString(), "Rossi");
    EXPECT_EQ(mario.row(), 1);
    EXPECT_EQ(mario.data().toString(), "Mario");
    EXPECT_EQ(mario.parent(), QModelIndex(rossi));
}

TEST_F(PhoneBookModelTest, PersistentIndexesFollowTheirNodesThroughAResort)
{
    for (const char* line : {"Ricci;Anna;1", "Rossi;Mario;2", "Russo;Ugo;3"})
        book.addContactLine(line);
    Node* r = group('R');
    // A label edit leaves Rossi out of place; the next contact filed in the
    // group sorts all its surnames again, moving rows under the view.
    book.setText(r->child(1), "Rz");
    const QPersistentModelIndex ricci = indexOf(r->child(0));
    const QPersistentModelIndex rz = indexOf(r->child(1));
    const QPersistentModelIndex russo = indexOf(r->child(2));
    const QPersistentModelIndex mario = indexOf(r->child(1)->child(0));
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

    // Filing Rizzi resorts group R to Ricci, Rizzi, Russo, Rz. Rz lands at row 3 and Russo at row
    // 2, all reported as a single layoutChanged.
    book.addContactLine("Rizzi;Carla;4");

    ASSERT_EQ(layouts.count(), 1);
    EXPECT_EQ(ricci.data().toString(), "Ricci");
    EXPECT_EQ(rz.data().toString(), "Rz");
    EXPECT_EQ(rz.row(), 3);
    EXPECT_EQ(russo.data().toString(), "Russo");
    EXPECT_EQ(russo.row(), 2);
    EXPECT_EQ(mario.data().toString(), "Mario");
    EXPECT_EQ(mario.parent(), QModelIndex(rz));
}

TEST_F(PhoneBookModelTest, AnEditTakesTheTextAsTypedOrGoesToTheHandlerThatFilesIt)
{
    book.addContactLine("Rossi;Mario;1");
    Node* mario = group('R')->child(0)->child(0);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // With no handler set, setData stores the text unchanged, blanks and accents included, and
    // leaves the node in place.
    EXPECT_TRUE(model.setData(indexOf(mario), QString::fromUtf8("  Mário  ")));
    EXPECT_EQ(mario->text(), "  Mário  ");
    EXPECT_EQ(group('R')->child(0)->child(0), mario); // not re-sorted
    EXPECT_GE(changed.count(), 1);

    std::vector<std::string> seen;
    // Once a handler is set, setData passes it the node and the typed text and leaves filing to
    // it; the node still holds its old text when the handler runs.
    model.setEditHandler([&](Node* node, const std::string& text) {
        seen = {std::string(node->text()), text};
        book.setText(node, text + "!");
    });
    EXPECT_TRUE(model.setData(indexOf(mario), QString::fromUtf8("Maria")));
    EXPECT_EQ(seen, (std::vector<std::string>{"  Mário  ", "Maria"}));
    EXPECT_EQ(mario->text(), "Maria!"); // as the handler filed it
}

} // namespace
} // namespace telvox
