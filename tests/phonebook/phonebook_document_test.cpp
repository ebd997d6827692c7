// SPDX-License-Identifier: MIT
// The phone book shared by the windows: one first load, and when the book
// counts as changed from its file.
#include "phonebook/phonebook_document.h"

#include "book_folder.h"
#include "phonebook/text/contact_text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace telvox {
namespace {

namespace fs = std::filesystem;

class PhoneBookDocumentTest : public test::BookFolder
{
protected:
    PhoneBookDocument document{dir()};
};

TEST_F(PhoneBookDocumentTest, StartsEmptyUnloadedAndUnchanged)
{
    EXPECT_EQ(document.directory(), dir());
    EXPECT_FALSE(document.loaded());
    EXPECT_FALSE(document.modified());
    EXPECT_FALSE(document.unreadable());
    EXPECT_EQ(document.book().root()->childCount(), 27);
    EXPECT_EQ(document.book().contactCount(), 0u);
}

// The file is read once; a later load neither reads it again nor tells
// anything, even when the first one found nothing readable.
TEST_F(PhoneBookDocumentTest, LoadsTheFileOnlyOnce)
{
    write("Rossi;Mario\r\n");
    const LoadResult first = document.load();
    EXPECT_TRUE(document.loaded());
    EXPECT_TRUE(first.message.empty());
    EXPECT_EQ(document.book().contactCount(), 1u);

    write("Rossi;Mario\r\nBianchi;Anna\r\n");
    const LoadResult second = document.load();
    EXPECT_EQ(document.book().contactCount(), 1u);
    EXPECT_FALSE(second.modified);
    EXPECT_TRUE(second.message.empty());

    // A folder in the book's place cannot be read.
    const fs::path other = dir() / "other";
    fs::create_directories(other / kPhoneBookFileName);
    PhoneBookDocument unreadable(other);
    EXPECT_FALSE(unreadable.load().message.empty());
    EXPECT_TRUE(unreadable.loaded());
    EXPECT_TRUE(unreadable.load().message.empty());
}

TEST_F(PhoneBookDocumentTest, TheLoadSetsModifiedForMergesAndTheSampleOnly)
{
    struct Case
    {
        const char* name;
        const char* content; // null: no rubrica.csv
        bool modified;
    } cases[] = {
        {"plain file", "Rossi;Mario;1\r\nBianchi;Anna\r\n", false},
        {"merged lines", "Rossi;Mario;1\r\nROSSI;MARIO;2\r\n", true},
        {"no file: the sample contact", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        if (c.content)
            write(c.content);
        PhoneBookDocument fresh(dir());
        fresh.load();
        EXPECT_EQ(fresh.modified(), c.modified);
        EXPECT_FALSE(fresh.unreadable());
    }
}

// A rubrica.csv that is there but cannot be read is remembered, so that the
// exit asks before replacing it.
TEST_F(PhoneBookDocumentTest, RemembersABookThatCouldNotBeRead)
{
    fs::create_symlink(kPhoneBookFileName, file());
    const LoadResult load = document.load();
    EXPECT_TRUE(load.unreadable);
    EXPECT_TRUE(document.unreadable());
    EXPECT_FALSE(document.modified());
}

TEST_F(PhoneBookDocumentTest, EachWayInSetsModifiedByItsOwnRule)
{
    write("Rossi;Mario\r\n");
    document.load();
    ASSERT_FALSE(document.modified());

    // A line for a new contact leaves it to the caller; a merge sets it.
    document.addContactLine("Bianchi;Anna");
    EXPECT_FALSE(document.modified());
    document.addContactLine("BIANCHI;ANNA;333");
    EXPECT_TRUE(document.modified());

    // A typed contact and an import always do, even when nothing was filed.
    document.setModified(false);
    document.addTypedContact({});
    EXPECT_TRUE(document.modified());
    document.setModified(false);
    document.importContacts(file("no-such-file.txt"));
    EXPECT_TRUE(document.modified());
    EXPECT_EQ(document.book().contactCount(), 2u);

    document.setModified(false);
    write("Verdi;Luca;06 1\r\n", "import.txt");
    document.importContacts(file("import.txt"));
    EXPECT_TRUE(document.modified());
    EXPECT_EQ(document.book().contactCount(), 3u);
}

// Save and export act on the document's own folder: the save keeps the old
// file as a backup there, an export never writes over the book or a backup.
TEST_F(PhoneBookDocumentTest, SavesAndExportsAgainstItsFolder)
{
    write("Rossi;Mario\r\n");
    document.load();
    document.addTypedContact({"Bianchi;Anna;333"});
    ASSERT_TRUE(document.save());
    EXPECT_EQ(read("rubrica.0"), "Rossi;Mario\r\n");
    EXPECT_EQ(read(), "Bianchi;Anna;333\r\nRossi;Mario\r\n");

    EXPECT_FALSE(document.exportContacts(file("rubrica.0"), ExportFormat::PhoneBookCsv));
    EXPECT_EQ(read("rubrica.0"), "Rossi;Mario\r\n");
    EXPECT_TRUE(document.exportContacts(file("out.csv"), ExportFormat::PhoneBookCsv));
    EXPECT_EQ(read("out.csv"), read());

    fs::remove(file());
    EXPECT_FALSE(document.save());
    EXPECT_FALSE(fs::exists(file()));
}

// --- Edit commands -----------------------------------------------------------

// A book holding Rossi Mario with three information lines, fresh and unchanged.
class DocumentCommandsTest : public PhoneBookDocumentTest
{
protected:
    void SetUp() override
    {
        document.addContactLine("Rossi;Mario;06 1234;mario@rossi.it;www.rossi.it");
        document.setModified(false);
    }
    Node* surname() const { return document.book().group(18)->child(0); } // "R"
    Node* firstName() const { return surname()->child(0); }
    Node* info(int row) const { return firstName()->child(row); }
    std::vector<std::string> infoTexts() const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < firstName()->childCount(); ++row)
            texts.emplace_back(info(row)->text());
        return texts;
    }
};

TEST_F(DocumentCommandsTest, RemoveTakesAnythingBelowTheGroupsAndMarksTheBook)
{
    EXPECT_FALSE(PhoneBookDocument::canRemove(nullptr));
    EXPECT_FALSE(PhoneBookDocument::canRemove(document.book().root()));
    EXPECT_FALSE(PhoneBookDocument::canRemove(document.book().group(18)));
    EXPECT_TRUE(PhoneBookDocument::canRemove(surname()));
    EXPECT_TRUE(PhoneBookDocument::canRemove(info(0)));

    document.remove(document.book().group(18));
    EXPECT_EQ(document.book().root()->childCount(), 27);
    EXPECT_FALSE(document.modified());

    document.remove(info(1));
    EXPECT_EQ(infoTexts(), (std::vector<std::string>{"06 1234", "www.rossi.it"}));
    EXPECT_TRUE(document.modified());
}

TEST_F(DocumentCommandsTest, NewInformationGoesToTheFirstNameOfTheSelection)
{
    EXPECT_EQ(PhoneBookDocument::infoTarget(nullptr), nullptr);
    EXPECT_EQ(PhoneBookDocument::infoTarget(document.book().root()), nullptr);
    EXPECT_EQ(PhoneBookDocument::infoTarget(document.book().group(18)), nullptr);
    EXPECT_EQ(PhoneBookDocument::infoTarget(surname()), nullptr); // a new contact instead
    EXPECT_EQ(PhoneBookDocument::infoTarget(firstName()), firstName());
    EXPECT_EQ(PhoneBookDocument::infoTarget(info(2)), firstName());

    EXPECT_EQ(PhoneBookDocument::infoInitialText(firstName()), "");
    EXPECT_EQ(PhoneBookDocument::infoInitialText(info(0)), "06 1234");
}

TEST_F(DocumentCommandsTest, AddedInformationIsTrimmedAndTakesThePictureOfItsText)
{
    struct Case
    {
        const char* typed;
        const char* filed; // null: nothing added
        int image;
    };
    const Case cases[] = {
        {"  fax 06 555 ", "fax 06 555", ImgFax},
        {"anna@rossi.it", "anna@rossi.it", ImgEmail},
        {"Via Roma 1", "Via Roma 1", InfoImageIndex("Via Roma 1")},
        {" \t ", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        document.setModified(false);
        const int before = firstName()->childCount();
        const Node* added = document.addInfo(firstName(), c.typed);
        if (!c.filed) {
            EXPECT_EQ(added, nullptr);
            EXPECT_EQ(firstName()->childCount(), before);
            EXPECT_FALSE(document.modified());
            continue;
        }
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->parent(), firstName());
        EXPECT_EQ(added->text(), c.filed);
        EXPECT_EQ(added->image(), c.image);
        EXPECT_TRUE(document.modified());
    }
}

TEST_F(DocumentCommandsTest, AnEditedLabelTakesItsTextAndPictureAndOnlyAChangeMarksTheBook)
{
    document.editText(info(0), "06 1234"); // the same text
    EXPECT_FALSE(document.modified());
    EXPECT_EQ(info(0)->image(), ImgPhone);

    // At any level the picture is the one of an information line.
    document.editText(firstName(), "06 555");
    EXPECT_EQ(firstName()->text(), "06 555");
    EXPECT_EQ(firstName()->image(), ImgPhone);
    EXPECT_TRUE(document.modified());
}

TEST_F(DocumentCommandsTest, AMoveSwapsWithTheNeighbourWithinTheFirstName)
{
    struct Case
    {
        const char* name;
        int row; // -1: the first name itself
        int step;
        int movedTo; // -1: nothing moves
        std::vector<std::string> after;
    };
    const std::vector<std::string> unchanged{"06 1234", "mario@rossi.it", "www.rossi.it"};
    const Case cases[] = {
        {"first line up", 0, -1, -1, unchanged},
        {"last line down", 2, +1, -1, unchanged},
        {"a first name", -1, +1, -1, unchanged},
        {"first line down", 0, +1, 1, {"mario@rossi.it", "06 1234", "www.rossi.it"}},
        {"last line up", 2, -1, 1, {"06 1234", "www.rossi.it", "mario@rossi.it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.book().remove(surname()); // a fresh contact for each case
        document.addContactLine("Rossi;Mario;06 1234;mario@rossi.it;www.rossi.it");
        document.setModified(false);
        Node* node = c.row < 0 ? firstName() : info(c.row);
        const Node* moved = document.moveInfoLine(node, c.step);
        EXPECT_EQ(moved, c.movedTo < 0 ? nullptr : info(c.movedTo));
        EXPECT_EQ(infoTexts(), c.after);
        EXPECT_EQ(document.modified(), c.movedTo >= 0);
        if (moved) { // the picture travels with the text
            EXPECT_EQ(moved->image(), InfoImageIndex(moved->text()));
        }
    }
}

} // namespace
} // namespace telvox
