// SPDX-License-Identifier: MIT
#include "phonebook/tree/phonebook.h"

#include "phonebook/text/contact_text.h"
#include "phonebook_generator.h"
#include "tree_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox {
namespace {

using test::DumpContacts;
using test::ExpectConsistent;
using Rows = std::vector<std::string>;

TEST(PhoneBook, StartsWithRootAndGroups)
{
    PhoneBook book;
    const Node* root = book.root();
    EXPECT_EQ(root->text(), "Rubrica");
    EXPECT_EQ(root->image(), ImgRoot);
    EXPECT_EQ(root->level(), LevelRoot);
    // The root holds 27 groups: "?" at index 0, then A to Z at 1 to 26.
    ASSERT_EQ(root->childCount(), 27);
    EXPECT_EQ(book.group(0)->text(), "?");
    EXPECT_EQ(book.group(1)->text(), "A");
    EXPECT_EQ(book.group(26)->text(), "Z");
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(book.group(i)->image(), ImgGroup);
        EXPECT_EQ(book.group(i)->childCount(), 0);
    }
    // ExpectConsistent walks the whole tree and checks parents, rows, levels and sort order.
    ExpectConsistent(root);
    EXPECT_EQ(book.contactCount(), 0u);
}

// Each entry of merged is the expected result of addContactLine for that line. It is true when the
// surname and first name already existed and the line only added information, and false when a new
// contact was made.
struct AddCase
{
    const char* name;
    std::vector<std::string> lines;
    Rows want;
    std::vector<bool> merged; // per line
};

TEST(PhoneBook, AddContactLineFilesContacts)
{
    // The line has a surname, a first name and 23 information fields. The expected row keeps only
    // 19 of them, the 21 fields the split allows minus two.
    std::string line25 = "Rossi;Mario";
    std::string want25 = "R|Rossi|Mario";
    for (int i = 1; i <= 23; ++i) {
        line25 += ";" + std::to_string(i);
        if (i <= 19)
            want25 += "|" + std::to_string(i);
    }
    // Rows read group|surname|first name|info. A "?" stands for the catch-all group or for an
    // empty or blank name. A surname starting with a digit, punctuation, a blank or a byte above
    // 127 is filed in "?". A leading "?" is cut from the surname, but the contact stays in "?"
    // even before a letter. Blank information fields are skipped, identical lines append their
    // information again, and an "E-Mail:" field is rewritten in lower case.
    const std::vector<AddCase> cases = {
        {"plain", {"Rossi;Mario;06 123"}, {"R|Rossi|Mario|06 123"}, {false}},
        {"blanks only", {"   "}, {"?|?|?"}, {false}},
        {"tab delimited", {"Rossi\tMario\t06, 123"}, {"R|Rossi|Mario|06, 123"}, {false}},
        {"comma delimited", {"rossi,Mario,06 123"}, {"R|rossi|Mario|06 123"}, {false}},
        {"no delimiter", {"Rossi Mario"}, {"R|Rossi Mario|?"}, {false}},
        {"25 fields keep 19 lines", {line25}, {want25}, {false}},
        {"case variants merge", {"rossi;mario;1", "ROSSI;MARIO;2"}, {"R|rossi|mario|1|2"}, {false, true}},
        {"first names sorted", {"Rossi;Mario", "Rossi;Anna"}, {"R|Rossi|Anna", "R|Rossi|Mario"}, {false, false}},
        {"surnames sorted across case",
         {"rossi;x", "Bianchi;y", "Rossa;z"},
         {"B|Bianchi|y", "R|Rossa|z", "R|rossi|x"},
         {false, false, false}},
        {"digit kept whole", {"1Rossi;Mario"}, {"?|1Rossi|Mario"}, {false}},
        {"punctuation kept whole", {"'t Hooft;Gerard"}, {"?|'t Hooft|Gerard"}, {false}},
        {"accented letter kept whole", {"\xC3\x89lodie;Anne"}, {"?|\xC3\x89lodie|Anne"}, {false}},
        {"file marker removed", {"?1Rossi;Mario", "1rossi;MARIO;2"}, {"?|1Rossi|Mario|2"}, {false, true}},
        {"marker before a letter stays in ?", {"?Rossi;Mario"}, {"?|Rossi|Mario"}, {false}},
        {"empty surname", {";Mario"}, {"?|?|Mario"}, {false}},
        {"only the marker", {"?;Mario"}, {"?|?|Mario"}, {false}},
        {"empty first name", {"Rossi;"}, {"R|Rossi|?"}, {false}},
        {"blank first name merges with ?", {"Rossi; ;1", "Rossi;;2"}, {"R|Rossi|?|1|2"}, {false, true}},
        {"surrounding blanks kept", {" Rossi ;Mario"}, {"?| Rossi |Mario"}, {false}},
        {"blank info skipped", {"Rossi;Mario;;   ;\t;06 1"}, {"R|Rossi|Mario|06 1"}, {false}},
        {"quotes removed", {"\"Rossi\";(Mario);'nota'"}, {"R|Rossi|Mario|nota"}, {false}},
        {"quoted delimiter splits", {"\"Rossi;Bianchi\";Mario"}, {"?|\"Rossi|Bianchi\"|Mario"}, {false}},
        {"same line twice doubles info", {"Rossi;Mario;1", "Rossi;Mario;1"}, {"R|Rossi|Mario|1|1"}, {false, true}},
        {"e-mail rewritten", {"Rossi;Mario;E-Mail: Mario@Example.COM"}, {"R|Rossi|Mario|mario@example.com"}, {false}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneBook book;
        // The line is streamed into the message so a wrong merge result names the line that caused
        // it.
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(book.addContactLine(c.lines[i]), c.merged[i]) << c.lines[i];
        // DumpContacts lists rows in tree order, so the expected rows also pin the sort order of
        // surnames and first names.
        EXPECT_EQ(DumpContacts(book), c.want);
        ExpectConsistent(book.root());
    }
}

TEST(PhoneBook, ImagesComeFromTheText)
{
    PhoneBook book;
    // Each information line gets its image from its own text, so the address, fax, phone, mail and
    // other lines below all show different numbers. A first name with a title also gets an image
    // of its own, unlike the plain "Anna".
    book.addContactLine("Rossi;Prof. Mario;Via Roma 1;Fax 06 1;06 12;mario@x.it;compleanno");
    book.addContactLine("Rossi;Anna");
    EXPECT_EQ(DumpContacts(book, true),
              (Rows{"R|Rossi#2|Anna#2",
                    "R|Rossi#2|Prof. Mario#12|Via Roma 1#10|Fax 06 1#6|06 12#5|mario@x.it#8|compleanno#9"}));
}

TEST(PhoneBook, RenamedGroupRefusesItsContacts)
{
    PhoneBook book;
    // A group is found by its text. Once B reads "Bx", a surname starting with B has no group, so
    // addContact files nothing and returns a null contact. The same happens when "?" is renamed to
    // "Altri" and a digit surname arrives.
    book.setText(book.group(2), "Bx");
    const PhoneBook::AddResult result = book.addContact("Bianchi;Anna;1");
    EXPECT_FALSE(result.filed);
    EXPECT_EQ(result.contact, nullptr);
    book.setText(book.group(0), "Altri");
    book.addContactLine("1Rossi;Mario");
    EXPECT_EQ(book.contactCount(), 0u);
    book.setText(book.group(2), "B");
    book.addContactLine("Bianchi;Anna;1");
    EXPECT_EQ(DumpContacts(book), Rows{"B|Bianchi|Anna|1"});
}

TEST(PhoneBook, CompareNodesIgnoresCaseAndFollowsTheLocale)
{
    PhoneBook book;
    // addContact returns the first-name node, so its parent is the surname node.
    auto node = [&book](const char* line) { return book.addContact(line).contact->parent(); };
    const Node* lower = node("rossi;a");
    const Node* upper = node("Rossini;b");
    const Node* anna = node("Anna;c");
    const Node* accented = node("\xC3\x89lodie;d");
    const Node* zeta = node("Zeta;e");
    EXPECT_LT(CompareNodes(*lower, *upper), 0);
    EXPECT_GT(CompareNodes(*upper, *lower), 0);
    EXPECT_LT(CompareNodes(*anna, *lower), 0);
    EXPECT_LT(CompareNodes(*accented, *zeta), 0); // not after "z" as code points would put it
    // The const_cast is needed because the lambda yields const nodes. After the edit, "rossi" and
    // "ROSSI" compare equal because case is ignored.
    book.setText(const_cast<Node*>(upper), "ROSSI");
    EXPECT_EQ(CompareNodes(*lower, *upper), 0);
}

// A label edit leaves its node where it is; the next contact filed in the
// same group sorts the group again, and look-ups see the new text at once.
class LabelEditTest : public ::testing::TestWithParam<int>
{};

TEST_P(LabelEditTest, LabelEditsAndLookUps)
{
    PhoneBook book;
    const int extra = GetParam(); // small group (scan) or large one (index)
    for (int i = 0; i < extra; ++i)
        book.addContactLine("Amodeo" + std::to_string(i) + ";X");
    book.addContactLine("Abate;Anna");
    book.addContactLine("Amato;Bruno");
    // "Abate" sorts before "Amato" and every "Amodeo" name, so it is the first child of group A.
    Node* abate = book.group(1)->child(0);
    ASSERT_EQ(abate->text(), "Abate");
    book.setText(abate, "Azzurri");
    EXPECT_EQ(book.group(1)->child(0), abate);          // not moved by the edit
    EXPECT_TRUE(book.addContactLine("azzurri;ANNA;1")); // found under its new name
    EXPECT_FALSE(book.addContactLine("Abate;Anna;2"));  // the old name is free again
    ExpectConsistent(book.root());
    // Filing the new "Abate" sorted group A again, so the edited "Azzurri" now stands last.
    EXPECT_EQ(book.group(1)->child(book.group(1)->childCount() - 1), abate);

    // Two surnames that now match the same text: the last one takes the line.
    Node* amato = book.addContact("Amato;Bruno").contact->parent();
    Node* abateAgain = book.addContact("Abate;Anna").contact->parent();
    // Now two neighbouring surnames read "Abate" and "ABATE". The look-up takes the later one, so
    // both lines below go under the renamed Amato node.
    book.setText(amato, "ABATE");
    ASSERT_EQ(amato->row(), abateAgain->row() + 1);
    EXPECT_TRUE(book.addContactLine("abate;BRUNO;3"));
    book.addContactLine("abate;Carla");
    ASSERT_EQ(amato->childCount(), 2);
    EXPECT_EQ(amato->child(0)->text(), "Bruno");
    // Bruno had no information before, so its single line is the "3" just merged.
    EXPECT_EQ(amato->child(0)->childCount(), 1);
    EXPECT_EQ(amato->child(1)->text(), "Carla");
    EXPECT_EQ(abateAgain->childCount(), 1);
    ExpectConsistent(book.root());
}

// With 0 extra names group A stays small, and with 20 it is large; the test comment names these
// the scan and index cases.
INSTANTIATE_TEST_SUITE_P(GroupSizes, LabelEditTest, ::testing::Values(0, 20));

TEST(PhoneBook, EditingCommands)
{
    PhoneBook book;
    book.addContactLine("Rossi;Mario;1;2;3");
    book.addContactLine("Rossi;Anna");
    Node* mario = book.addContact("Rossi;Mario").contact;
    ASSERT_EQ(mario->childCount(), 3);

    // appendChild adds at the end of the children, so the new line takes row 3 after the "1", "2"
    // and "3" lines.
    Node* added = book.appendChild(mario, "Fax 06 1", InfoImageIndex("Fax 06 1"));
    EXPECT_EQ(added->row(), 3);
    EXPECT_EQ(added->level(), LevelInfo);
    EXPECT_EQ(added->image(), ImgFax);

    // The swap exchanges only text and image; both nodes stay at their rows.
    book.swapTextAndImage(mario->child(0), mario->child(3));
    EXPECT_EQ(mario->child(0)->text(), "Fax 06 1");
    EXPECT_EQ(mario->child(0)->image(), ImgFax);
    EXPECT_EQ(mario->child(3)->text(), "1");

    book.setImage(mario->child(1), ImgOther);
    EXPECT_EQ(mario->child(1)->image(), ImgOther);

    // Removing the "2" leaves Mario with the fax line, "3" and "1", in that order.
    book.remove(mario->child(1));
    EXPECT_EQ(DumpContacts(book), (Rows{"R|Rossi|Anna", "R|Rossi|Mario|Fax 06 1|3|1"}));

    // Removing the root or a group is refused: the 27 groups and Rossi remain.
    book.remove(book.root());
    book.remove(book.group(18));
    EXPECT_EQ(book.root()->childCount(), 27);
    EXPECT_EQ(book.group(18)->childCount(), 1);

    // A surname left without first names stays; a new first name finds it.
    Node* rossi = book.group(18)->child(0);
    // The first removal takes Anna, and the next sibling moves up to row 0, so the second removal
    // takes Mario.
    book.remove(rossi->child(0));
    book.remove(rossi->child(0));
    EXPECT_EQ(DumpContacts(book), Rows{"R|Rossi"});
    // The result is false because the first name is new; the empty surname is reused rather than
    // filed again.
    EXPECT_FALSE(book.addContactLine("ROSSI;Luca"));
    EXPECT_EQ(DumpContacts(book), Rows{"R|Rossi|Luca"});
    ExpectConsistent(book.root());
}

// Records the listener calls and checks at each that the parent and rows
// it names are valid at that moment, as a Qt model requires.
class RecordingListener : public PhoneBookListener
{
public:
    // first may equal childCount, which means an append. The range is saved so that nodesInserted
    // can check the result.
    void nodesAboutToBeInserted(Node* parent, int first, int last) override
    {
        EXPECT_FALSE(m_inBatch);
        ASSERT_NE(parent, nullptr);
        EXPECT_LE(0, first);
        EXPECT_LE(first, last);
        EXPECT_LE(first, parent->childCount());
        m_parent = parent;
        m_first = first;
        m_last = last;
        m_countBefore = parent->childCount();
        events.push_back("insert " + std::string(parent->text()) + " " + std::to_string(first) + "-" +
                         std::to_string(last));
    }
    // After the insertion, the child count has grown by the size of the range, and each new row
    // knows its parent and row.
    void nodesInserted() override
    {
        ASSERT_NE(m_parent, nullptr);
        EXPECT_EQ(m_parent->childCount(), m_countBefore + m_last - m_first + 1);
        for (int row = m_first; row <= m_last; ++row) {
            EXPECT_EQ(m_parent->child(row)->parent(), m_parent);
            EXPECT_EQ(m_parent->child(row)->row(), row);
        }
        m_parent = nullptr;
    }
    // Here last must name an existing row, since the nodes are still present.
    void nodesAboutToBeRemoved(Node* parent, int first, int last) override
    {
        EXPECT_FALSE(m_inBatch);
        EXPECT_LE(0, first);
        EXPECT_LT(last, parent->childCount());
        m_parent = parent;
        m_countBefore = parent->childCount();
        m_first = first;
        m_last = last;
        events.push_back("remove " + std::string(parent->text()) + " " + std::to_string(first));
    }
    void nodesRemoved() override
    {
        EXPECT_EQ(m_parent->childCount(), m_countBefore - (m_last - m_first + 1));
        m_parent = nullptr;
    }
    void childrenAboutToBeSorted(Node* parent) override
    {
        EXPECT_FALSE(m_inBatch);
        events.push_back("sort " + std::string(parent->text()));
    }
    // After each sort the parent's children must again be consistent and in order.
    void childrenSorted(Node* parent) override { test::ExpectConsistent(parent); }
    void nodeChanged(Node* node) override
    {
        EXPECT_FALSE(m_inBatch);
        events.push_back("changed " + std::string(node->text()));
    }
    // While m_inBatch is set, every per-node notification fails the test.
    void batchStarted() override
    {
        m_inBatch = true;
        events.push_back("batch");
    }
    void batchEnded() override
    {
        m_inBatch = false;
        events.push_back("end batch");
    }

    std::vector<std::string> events;

private:
    // These fields hold the range between an "about to" call and its matching "done" call.
    Node* m_parent = nullptr;
    int m_first = 0;
    int m_last = 0;
    int m_countBefore = 0;
    bool m_inBatch = false;
};

TEST(PhoneBook, ListenerFollowsEveryChange)
{
    PhoneBook book;
    RecordingListener listener;
    book.setListener(&listener);
    book.addContactLine("Rossi;Mario;1");   // new surname with its contact
    book.addContactLine("Romano;Anna");     // sorted in before Rossi
    book.addContactLine("Rossi;Carla;2");   // new first name
    book.addContactLine("rossi;mario;3;4"); // merge: two lines appended
    Node* romano = book.group(18)->child(0);
    ASSERT_EQ(romano->text(), "Romano");
    book.setText(romano, "Rubini"); // out of place until the next contact
    book.addContactLine("Russo;Ugo");
    book.remove(book.group(18)->child(0));
    // A new surname arrives as one insertion with its first name and information already attached.
    // A merge inserts only the new lines, rows 1-2 under Mario. The label edit only reports a
    // change; the group is sorted once, after the next insertion into it.
    EXPECT_EQ(listener.events, (Rows{"insert R 0-0", "insert R 0-0", "insert Rossi 0-0", "insert Mario 1-2",
                                     "changed Rubini", "insert R 2-2", "sort R", "remove R 0"}));
    ExpectConsistent(book.root());

    listener.events.clear();
    // Inside a batch only its start and end are reported, not even a sort. The consistency check
    // after endBatch shows that the deferred sorts, including the one the "Bz" edit needs, were
    // done.
    book.beginBatch();
    book.addContactLine("Bianchi;Anna");
    book.addContactLine("Bianco;Luca");
    book.setText(book.group(2)->child(0), "Bz");
    book.endBatch();
    EXPECT_EQ(listener.events, (Rows{"batch", "end batch"}));
    ExpectConsistent(book.root());
    // The listener is a local declared after the book, so it is destroyed first; detaching it here
    // keeps the book from holding it past that point.
    book.setListener(nullptr);
}

TEST(PhoneBook, RemovingDuringABatchForgetsThePendingSort)
{
    PhoneBook book;
    book.beginBatch();
    book.addContactLine("Rossi;Mario");
    book.addContactLine("Rossi;Anna"); // Rossi now waits for its sort
    // Rossi is removed while its sort is still pending. The later sort for Russo must leave the
    // removed node alone and still order Russo's first names.
    book.remove(book.group(18)->child(0));
    book.addContactLine("Russo;Zeno");
    book.addContactLine("Russo;Ada");
    book.endBatch();
    EXPECT_EQ(DumpContacts(book), (Rows{"R|Russo|Ada", "R|Russo|Zeno"}));
    ExpectConsistent(book.root());
}

// Loading in one batch must give exactly the tree that filing the lines one
// at a time gives, merges and case variants included.
TEST(PhoneBook, BatchEqualsOneLineAtATime)
{
    // caseVariantPercent asks for some lines that differ only in case, so the run includes many
    // merges.
    const auto lines = bench::GenerateContactLines({.contacts = 3000, .seed = 7, .caseVariantPercent = 15});
    PhoneBook single;
    PhoneBook batched;
    int singleMerges = 0;
    int batchMerges = 0;
    for (const std::string& line : lines)
        singleMerges += single.addContactLine(line) ? 1 : 0;
    batched.beginBatch();
    for (const std::string& line : lines)
        batchMerges += batched.addContactLine(line) ? 1 : 0;
    batched.endBatch();
    // More than 100 merges proves the lines actually exercise merging.
    EXPECT_GT(singleMerges, 100);
    EXPECT_EQ(batchMerges, singleMerges);
    // Dumping with images compares the two trees node by node, images included.
    EXPECT_EQ(DumpContacts(batched, true), DumpContacts(single, true));
    ExpectConsistent(batched.root());
    ExpectConsistent(single.root());
    EXPECT_EQ(batched.contactCount(), single.contactCount());
}

} // namespace
} // namespace telvox
