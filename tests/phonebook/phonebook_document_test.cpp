// SPDX-License-Identifier: MIT
// The phone book shared by the windows: one first load, and when the book
// counts as changed from its file.
#include "phonebook/phonebook_document.h"

#include "book_folder.h"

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
    ASSERT_EQ(document.save(), 2);
    EXPECT_EQ(read("rubrica.0"), "Rossi;Mario\r\n");
    EXPECT_EQ(read(), "Bianchi;Anna;333\r\nRossi;Mario\r\n");

    EXPECT_FALSE(document.exportContacts(file("rubrica.0"), ExportFormat::PhoneBookCsv));
    EXPECT_EQ(read("rubrica.0"), "Rossi;Mario\r\n");
    EXPECT_TRUE(document.exportContacts(file("out.csv"), ExportFormat::PhoneBookCsv));
    EXPECT_EQ(read("out.csv"), read());

    fs::remove(file());
    EXPECT_EQ(document.save(), 0);
    EXPECT_FALSE(fs::exists(file()));
}

} // namespace
} // namespace telvox
