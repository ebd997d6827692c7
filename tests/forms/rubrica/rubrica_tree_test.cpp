// SPDX-License-Identifier: MIT
#include "forms/rubrica/rubrica_tree.h"

#include "forms/rubrica/phonebook_model.h"
#include "phonebook/tree/phonebook.h"

#include <QAbstractItemModelTester>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace telvox {
namespace {

// A row the tree shows: the node, where it is drawn and whether it is open.
struct ShownRow
{
    const Node* node;
    int top;
    bool expanded;
    bool operator==(const ShownRow&) const = default;
};

// A small book in the tree with every branch opened, as "Espandi" leaves it.
struct OpenTree
{
    OpenTree()
    {
        for (const char* line : {"Abate;Luca;Tel. 1", "Bianchi;Mario;Tel. 2;m@x.it", "Bianchi;Anna;Tel. 3",
                                 "Bonetti;Carla;Tel. 4", "Conti;Pia;Tel. 5", "Zanetti;Ugo;Tel. 6"})
            book.addContactLine(line);
        tree.setModel(&model);
        tree.resize(300, 2000); // every row in sight
        tree.show();
        tree.expandAll();
    }

    Node* surname(char letter, std::string_view text)
    {
        for (Node* node : book.group(letter - 'A' + 1)->children()) {
            if (node->text() == text)
                return node;
        }
        return nullptr;
    }

    std::vector<ShownRow> shownRows() const
    {
        std::vector<ShownRow> rows;
        for (QModelIndex at = model.index(0, 0); at.isValid(); at = tree.indexBelow(at))
            rows.push_back({PhoneBookModel::nodeFor(at), tree.visualRect(at).top(), tree.isExpanded(at)});
        return rows;
    }

    PhoneBook book;
    PhoneBookModel model{book};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    RubricaTree tree;
};

// Rows added to open branches must be shown exactly as a layout of the whole
// tree from scratch shows them: the same rows in the same places, drawn the
// same (branch lines and +/- boxes included).
TEST(RubricaTree, RowsAddedToOpenBranchesShowAsAFreshLayoutWould)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<char, const char*>> closed; // surnames closed first
        const char* line;
    };
    const Case cases[] = {
        {"a surname before the others", {}, "Aaron;Zeno;Tel. 7"},
        {"a surname between two", {}, "Bianco;Rita;Tel. 8"},
        {"a surname after the others", {}, "Zunino;Ada;Tel. 9"},
        {"a surname in an empty group", {}, "Quarta;Ida;Tel. 10"},
        {"a surname after a closed one", {{'B', "Bianchi"}}, "Bianco;Rita;Tel. 8"},
        {"a first name among others", {}, "Bianchi;Carla;Tel. 11"},
        {"lines added to a contact", {}, "Bianchi;Mario;Tel. 12;Tel. 13"},
        {"a first name under a closed surname", {{'B', "Bianchi"}}, "Bianchi;Carla;Tel. 11"},
    };
    for (const Case& c : cases) {
        // Then closing the group shows that the open branches above the new
        // rows count them too.
        for (const bool thenCloseGroup : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (thenCloseGroup ? ", group closed after" : ""));
            OpenTree open;
            for (const auto& [letter, text] : c.closed)
                open.tree.collapse(open.model.indexFor(open.surname(letter, text)));
            open.tree.viewport()->repaint();

            open.book.addContactLine(c.line);
            if (thenCloseGroup)
                open.tree.collapse(open.model.indexFor(open.book.group(c.line[0] - 'A' + 1)));
            const std::vector<ShownRow> shown = open.shownRows();
            const QImage image = open.tree.viewport()->grab().toImage();
            open.tree.doItemsLayout();
            EXPECT_EQ(shown, open.shownRows());
            EXPECT_EQ(image, open.tree.viewport()->grab().toImage());
        }
    }
}

} // namespace
} // namespace telvox
