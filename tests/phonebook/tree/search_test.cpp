// SPDX-License-Identifier: MIT
#include "phonebook/tree/search.h"

#include "phonebook/tree/phonebook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox {
namespace {

class SearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_book.addContactLine("Rossi;Mario;06 1;mario.rossi@x.it");
        m_book.addContactLine("Bianchi;Anna;Via ROSSINI 3");
        m_book.addContactLine("Zeta;\xC3\x89lodie;fine");
    }

    Node* root() const { return m_book.root(); }
    Node* last() const { return m_book.group(26)->child(0)->child(0)->child(0); }

    PhoneBook m_book;
};

TEST_F(SearchTest, PreOrderVisitsEveryNodeOnce)
{
    std::vector<std::string> seen;
    for (const Node* node = root(); node != nullptr; node = NextInPreOrder(node))
        seen.emplace_back(node->text());
    // root, 27 groups, 3 surnames, 3 first names, 4 information lines
    ASSERT_EQ(seen.size(), 38u);
    const std::vector<std::string> bGroup(seen.begin() + 3, seen.begin() + 8);
    EXPECT_EQ(bGroup, (std::vector<std::string>{"B", "Bianchi", "Anna", "Via ROSSINI 3", "C"}));
    EXPECT_EQ(seen.back(), "fine");
    EXPECT_EQ(NextInPreOrder(last()), nullptr);
    EXPECT_EQ(NextInPreOrder(nullptr), nullptr);
}

TEST_F(SearchTest, FindsInTreeOrderIgnoringAsciiCase)
{
    Node* first = FindText(root(), "ROSSI", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "Via ROSSINI 3");
    Node* second = FindText(first, "ROSSI", false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), "Rossi");
    Node* third = FindText(second, "rossi", false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->text(), "mario.rossi@x.it");
    EXPECT_EQ(FindText(third, "rossi", false), nullptr); // never wraps
    EXPECT_EQ(FindText(third, "rossi", true), third);    // the start itself counts
    EXPECT_EQ(FindText(root(), "r", true), root());      // "Rubrica"
}

TEST_F(SearchTest, EmptyNeedleAndAccentsMatchNothing)
{
    EXPECT_EQ(FindText(root(), "", true), nullptr);
    EXPECT_EQ(FindText(nullptr, "x", true), nullptr);
    EXPECT_EQ(FindText(root(), "\xC3\xA9lodie", true), nullptr); // "É" is not "é"
    EXPECT_NE(FindText(root(), "\xC3\x89LODIE", true), nullptr);
    EXPECT_EQ(FindText(last(), "Rossi", true), nullptr);
}

// The search within a book gives what the walk gives, also where the book's
// stored bytes hold more than its texts: neighbouring texts run together,
// a replaced or removed text stays behind, a long text is stored apart.
TEST_F(SearchTest, BookSearchAgreesWithTheWalk)
{
    const std::string longText = std::string(20000, 'x') + "coda";
    m_book.appendChild(last(), longText, 0);
    Node* mario = m_book.group(18)->child(0)->child(0);
    ASSERT_EQ(mario->text(), "Mario");
    m_book.setText(mario->child(0), "06 2");  // "06 1" stays behind
    m_book.remove(m_book.group(2)->child(0)); // so does "Bianchi"
    struct Case
    {
        const char* needle;
        bool found;
    };
    const Case cases[] = {
        {"MARIO", true},    {"06 2", true},     {"CODA", true},     {"xxxxc", true}, {"06 1", false},
        {"bianchi", false}, {"itRossi", false}, {"zqxjkwv", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        Node* walked = FindText(root(), c.needle, true);
        EXPECT_EQ(walked != nullptr, c.found);
        EXPECT_EQ(FindText(m_book, root(), c.needle, true), walked);
        EXPECT_EQ(FindText(m_book, m_book.group(1), c.needle, false), FindText(m_book.group(1), c.needle, false));
    }
    EXPECT_EQ(FindText(m_book, nullptr, "Mario", true), nullptr);
}

} // namespace
} // namespace telvox
