// SPDX-License-Identifier: MIT
#include "phonebook/file/phonebook_file.h"

#include "book_folder.h"
#include "phonebook/tree/phonebook.h"
#include "phonebook_generator.h"
#include "tree_dump.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace telvox {
namespace {

namespace fs = std::filesystem;
using test::DumpContacts;
using Rows = std::vector<std::string>;

// A fresh folder for one test, with small helpers to read and write files.
class PhoneBookFileTest : public test::BookFolder
{
protected:
    // Includes dot-prefixed names, so leftover temporary files make a comparison fail.
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir()))
            out.insert(entry.path().filename().string());
        return out;
    }

    // Every line the reader hands over is collected in order, and the read itself must report
    // success.
    Rows lines(const std::string& content)
    {
        write(content, "input.txt");
        Rows out;
        EXPECT_TRUE(ReadContactLines(file("input.txt"), [&out](std::string_view line) { out.emplace_back(line); }));
        return out;
    }
};

std::string utf16(const std::u16string& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

TEST_F(PhoneBookFileTest, ReadsLines)
{
    // Longer than one read, within the line limit: it reaches the reader whole.
    const std::string big(kMaxLineBytes - 1, 'x');
    struct Case
    {
        const char* name;
        std::string content;
        Rows want;
    };
    // A line that is not valid UTF-8 is converted as Windows-1252, while a valid UTF-8 line in the
    // same file is left as it is. In UTF-16, a surrogate pair becomes one four-byte UTF-8
    // character, and the Ctrl-Z line stops the reader before "X".
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"CR LF and LF", "a;1\r\nb;2\nc;3", {"a;1", "b;2", "c;3"}},
        {"empty lines passed on", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
        {"lone CR dropped", "Ros\rsi;Mario\r\r\n", {"Rossi;Mario"}},
        {"Ctrl-Z at a line start ends the file", "a\r\n\x1a;b\r\nc\r\n", {"a"}},
        {"Ctrl-Z inside a line is text", "a\x1a;b\r\nc", {"a\x1a;b", "c"}},
        {"UTF-8 BOM skipped", "\xEF\xBB\xBFRossi;Mario\r\n", {"Rossi;Mario"}},
        {"Windows-1252 line", "Citt\xE0;\x80 5\r\nCitt\xC3\xA0\r\n", {"Citt\xC3\xA0;\xE2\x82\xAC 5", "Citt\xC3\xA0"}},
        {"UTF-16 LE",
         utf16(u"Citt\u00E0;Mario\r\nB;\U0001F41E\n\x1a\r\nX", false),
         {"Citt\xC3\xA0;Mario", "B;\xF0\x9F\x90\x9E"}},
        {"UTF-16 BE", utf16(u"Rossi;Mario\r\nVerdi", true), {"Rossi;Mario", "Verdi"}},
        {"long line", "a\r\n" + big + "\r\nb", {"a", big, "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(c.content), c.want);
    }
}

TEST_F(PhoneBookFileTest, ReadingAMissingFileFails)
{
    // The callback fails the test if the missing file ever yields a line.
    EXPECT_FALSE(ReadContactLines(file("missing.txt"), [](std::string_view) { FAIL(); }));
}

TEST_F(PhoneBookFileTest, LoadFilesTheLinesInOneBatch)
{
    // The line starting with Ctrl-Z ends the file, so "Zeta" is never loaded. A surname starting
    // with a digit is filed under "?".
    write("Verdi;Anna;1\r\n\r\nBianchi;Luca\r\n   \r\n1Rossi;Mario\r\n\x1aZeta;Ugo\r\n");
    PhoneBook book;
    EXPECT_FALSE(LoadPhoneBook(book, dir()).modified);
    EXPECT_EQ(DumpContacts(book), (Rows{"?|?|?", "?|1Rossi|Mario", "B|Bianchi|Luca", "V|Verdi|Anna|1"}));
    test::ExpectConsistent(book.root());
    // The batch that the lines were filed in is closed by the time the load returns.
    EXPECT_FALSE(book.inBatch());
}

TEST_F(PhoneBookFileTest, LoadReportsMerges)
{
    write("rossi;mario;1\r\nROSSI;MARIO;2\r\n");
    PhoneBook book;
    // Lines that differ only in letter case are merged into one contact that keeps both numbers,
    // and the merge sets modified. The spelling of the first line stays.
    EXPECT_TRUE(LoadPhoneBook(book, dir()).modified);
    EXPECT_EQ(DumpContacts(book), Rows{"R|rossi|mario|1|2"});
}

TEST_F(PhoneBookFileTest, FirstLoadWithoutAFileCreatesItAndShowsTheSample)
{
    PhoneBook book;
    // The book file is created empty. The sample contact lives only in the tree until the next
    // save.
    EXPECT_TRUE(LoadPhoneBook(book, dir()).modified);
    ASSERT_TRUE(fs::exists(file()));
    EXPECT_EQ(fs::file_size(file()), 0u);
    ASSERT_EQ(book.contactCount(), 1u);
    // 'V' - 'A' + 1 is 22, the group index the test uses for surnames starting with V.
    const Node* surname = book.group('V' - 'A' + 1)->child(0);
    EXPECT_EQ(surname->text(), "Vardolin");
    const Node* contact = surname->child(0);
    ASSERT_EQ(contact->childCount(), 6);
    EXPECT_NE(contact->child(4)->text().find(','), std::string::npos);
    EXPECT_EQ(contact->child(5)->text(), "\"Telvox Vardolin\" <info@vardolin.it>");

    // At exit the empty file becomes backup 0 and the sample is written.
    EXPECT_EQ(SavePhoneBook(book, dir()), 2);
    EXPECT_EQ(read("rubrica.0"), "");
    EXPECT_EQ(read(), std::string(kSampleContactLine) + "\r\n");
    EXPECT_EQ(names(), (std::set<std::string>{"rubrica.0", "rubrica.csv"}));
}

TEST_F(PhoneBookFileTest, FirstLoadWhereNoFileCanBeCreatedDoesNothing)
{
    PhoneBook book;
    // No file can be created in a missing folder, so no sample is added and nothing counts as
    // modified.
    EXPECT_FALSE(LoadPhoneBook(book, dir() / "missing-folder").modified);
    EXPECT_EQ(book.contactCount(), 0u);
}

TEST_F(PhoneBookFileTest, SaveTakesTheFirstFreeBackupNumber)
{
    write("old;content\r\n");
    write("zero", "rubrica.0");
    write("one", "rubrica.1");
    fs::create_directory(file("rubrica.3"));
    PhoneBook book;
    book.addContactLine("Rossi;Mario");
    // Numbers 0 and 1 are taken, so the old text moves to rubrica.2.
    EXPECT_EQ(SavePhoneBook(book, dir()), 2);
    EXPECT_EQ(read("rubrica.0"), "zero");
    EXPECT_EQ(read("rubrica.1"), "one");
    EXPECT_EQ(read("rubrica.2"), "old;content\r\n");
    EXPECT_EQ(read(), "Rossi;Mario\r\n");
    EXPECT_EQ(SavePhoneBook(book, dir()), 0); // rubrica.3 is a folder: the move is refused
    EXPECT_EQ(read(), "Rossi;Mario\r\n");
    EXPECT_EQ(names(), (std::set<std::string>{"rubrica.0", "rubrica.1", "rubrica.2", "rubrica.3", "rubrica.csv"}));
}

// The save does not create the book: without rubrica.csv it returns 0 and leaves the folder empty.
TEST_F(PhoneBookFileTest, SaveWithoutTheFileWritesNothing)
{
    PhoneBook book;
    book.addContactLine("Rossi;Mario");
    EXPECT_EQ(SavePhoneBook(book, dir()), 0);
    EXPECT_TRUE(names().empty());
}

TEST_F(PhoneBookFileTest, FileTextShapes)
{
    PhoneBook book;
    book.addContactLine("Rossi;Mario");
    book.addContactLine("Rossi;Anna;06 1;;  ;x");
    book.addContactLine("1Rossi;Ugo");
    book.addContactLine("?;?");
    book.addContactLine("Verdi;Eva");
    Node* verdi = book.group('V' - 'A' + 1)->child(0);
    book.remove(verdi->child(0)); // a surname without first names is not written
    EXPECT_EQ(PhoneBookFileText(book), "??;?\r\n?1Rossi;Ugo\r\nRossi;Anna;06 1;x\r\nRossi;Mario\r\n");
    EXPECT_EQ(PhoneBookFileText(PhoneBook()), "");
}

TEST_F(PhoneBookFileTest, OddSurnamesComeBackUnchanged)
{
    const Rows want = {"?|'t Hooft|Gerard", "?|1Rossi|Mario", "?|\xC3\x89lodie|Anne", "?|\xC3\x89lodie|Zo\xC3\xAB"};
    PhoneBook book;
    // All four surnames land in the "?" group. The marker in "?\xC3\x89lodie" is taken off on
    // load, giving the same surname as the first line.
    for (const char* line : {"\xC3\x89lodie;Anne", "1Rossi;Mario", "'t Hooft;Gerard", "?\xC3\x89lodie;Zo\xC3\xAB"})
        book.addContactLine(line);
    ASSERT_EQ(DumpContacts(book), want);
    write("");
    ASSERT_EQ(SavePhoneBook(book, dir()), 2);
    EXPECT_NE(read().find("?\xC3\x89lodie;Anne\r\n"), std::string::npos);
    PhoneBook loaded;
    EXPECT_FALSE(LoadPhoneBook(loaded, dir()).modified);
    EXPECT_EQ(DumpContacts(loaded), want);
}

TEST_F(PhoneBookFileTest, ContactsWithMoreThan19LinesSurviveWhole)
{
    PhoneBook book;
    Node* contact = book.addContact("Rossi;Mario;1").contact;
    // 5 is the argument the tests pass for an information line.
    for (int i = 2; i <= 23; ++i)
        book.appendChild(contact, std::to_string(i), 5);
    book.addContactLine("Rossi;Anna;x");
    write("");
    ASSERT_EQ(SavePhoneBook(book, dir()), 2);
    // A file line carries at most 19 information fields. The 23 lines become one line with 1 to 19
    // and a second line with 20 to 23, under the same surname and first name.
    std::string want = "Rossi;Anna;x\r\nRossi;Mario";
    for (int i = 1; i <= 19; ++i)
        want += ";" + std::to_string(i);
    want += "\r\nRossi;Mario;20;21;22;23\r\n";
    EXPECT_EQ(read(), want);

    PhoneBook loaded;
    EXPECT_FALSE(LoadPhoneBook(loaded, dir()).modified); // carrying on is not a merge
    EXPECT_EQ(DumpContacts(loaded, true), DumpContacts(book, true));
}

// Texts changed by hand (label edits) must not cost the next load any
// information line or contact: a ";" counts as a field, a line feed would
// end the line, a surname's own "?" would be taken for the file's marker.
TEST_F(PhoneBookFileTest, EditedTextsDoNotLoseContactsOnReload)
{
    PhoneBook book;
    Node* mario = book.addContact("Rossi;Mario").contact;
    for (int i = 1; i <= 19; ++i)
        book.appendChild(mario, i == 3 ? "a;b" : std::to_string(i), 5);
    Node* anna = book.addContact("Verdi;Anna;Via Roma").contact;
    // The line feed is written as a space, so the reload gives "Via Roma 12". The ";" splits off
    // "Fax 1" as a separate information line.
    book.setText(anna->child(0), "Via Roma\n12;Fax 1");
    Node* bianchi = book.addContact("Bianchi;Luca").contact->parent();
    // A surname that itself starts with "?" gets the file's marker added, so the reload keeps
    // "?Bianchi" and does not strip it.
    book.setText(bianchi, "?Bianchi");
    write("");
    ASSERT_EQ(SavePhoneBook(book, dir()), 2);

    PhoneBook loaded;
    LoadPhoneBook(loaded, dir());
    Rows want = {"?|?Bianchi|Luca"};
    std::string rossi = "R|Rossi|Mario|1|2|a|b";
    for (int i = 4; i <= 19; ++i)
        rossi += "|" + std::to_string(i);
    want.push_back(rossi);
    want.push_back("V|Verdi|Anna|Via Roma 12|Fax 1");
    EXPECT_EQ(DumpContacts(loaded), want);
}

TEST_F(PhoneBookFileTest, GeneratedBookRoundTrips)
{
    write(bench::GeneratePhoneBookText({.contacts = 10000, .seed = 3}));
    PhoneBook book;
    LoadPhoneBook(book, dir());
    // Generated lines can merge on load, so fewer than 10000 contacts may remain.
    ASSERT_GT(book.contactCount(), 9000u);
    ASSERT_EQ(SavePhoneBook(book, dir()), 2);
    PhoneBook loaded;
    EXPECT_FALSE(LoadPhoneBook(loaded, dir()).modified);
    EXPECT_EQ(DumpContacts(loaded, true), DumpContacts(book, true));
    test::ExpectConsistent(loaded.root());
    // The file holds exactly what the formatter produces for the reloaded tree.
    EXPECT_EQ(read(), PhoneBookFileText(loaded));
}

// Writes the first bytes for real, then fails as a full disk would.
class FailingSink : public FileSink
{
public:
    explicit FailingSink(size_t bytes) : m_bytes(bytes) {}
    void write(const fs::path& file, std::string_view content) override
    {
        std::ofstream out(file, std::ios::binary);
        out << content.substr(0, m_bytes);
        out.close();
        // The first m_bytes bytes reach the disk before the throw, as with a disk that filled up
        // partway. A text that fits throws nothing.
        if (content.size() > m_bytes)
            throw std::system_error(ENOSPC, std::generic_category(), file.string());
    }

private:
    size_t m_bytes;
};

TEST_F(PhoneBookFileTest, FailedWriteKeepsThePhoneBookWhole)
{
    const std::string old = "Rossi;Mario;06 1\r\nVerdi;Anna\r\n";
    write(old);
    write("zero", "rubrica.0");
    PhoneBook book;
    LoadPhoneBook(book, dir());
    book.addContactLine("Bianchi;Luca;2");
    // Each limit is shorter than the text, so every one of these saves fails partway.
    for (size_t bytes : {size_t{0}, size_t{5}, size_t{30}}) {
        SCOPED_TRACE(bytes);
        FailingSink sink(bytes);
        EXPECT_THROW(SavePhoneBook(book, dir(), &sink), std::system_error);
        EXPECT_EQ(read(), old);
        // No temporary file and no new backup stay behind after a failed write.
        EXPECT_EQ(names(), (std::set<std::string>{"rubrica.0", "rubrica.csv"}));
    }
    FailingSink enough(1000);
    EXPECT_EQ(SavePhoneBook(book, dir(), &enough), 2);
    // Backup 0 is already taken, so the old text goes to backup 1.
    EXPECT_EQ(read("rubrica.1"), old);
    EXPECT_EQ(read(), PhoneBookFileText(book));
}

// The real writer on a disk that is full: the temporary name leads to
// /dev/full, where every write fails as a full disk's would.
TEST_F(PhoneBookFileTest, AFullDiskKeepsThePhoneBookWhole)
{
    const std::string old = "Rossi;Mario;06 1\r\n";
    write(old);
    PhoneBook book;
    LoadPhoneBook(book, dir());
    for (int i = 0; i < 20000; ++i) // text for several pieces of the writer
        book.addContactLine("Bianchi;Luca" + std::to_string(i) + ";06 " + std::to_string(i));
    // The writer follows the link to /dev/full, and every write there fails with ENOSPC.
    // Afterwards even the link is gone, because only rubrica.csv remains.
    fs::create_symlink("/dev/full", file(".rubrica.csv.tmp"));
    EXPECT_THROW(SavePhoneBook(book, dir()), std::system_error);
    EXPECT_EQ(read(), old);
    EXPECT_EQ(names(), (std::set<std::string>{"rubrica.csv"}));
}

TEST_F(PhoneBookFileTest, FailedFinalRenameLeavesThePreviousFileAndNoBackup)
{
    const std::string old = "Rossi;Mario\r\n";
    write(old);
    PhoneBook book;
    book.addContactLine("Verdi;Anna");
    // The finished new file disappears just before it would take the place
    // of rubrica.csv.
    const auto takeAway = [this](SaveStep step) {
        // By BackupMade, rubrica.csv has already been moved to a backup. Removing the new file
        // makes the final rename fail.
        if (step == SaveStep::BackupMade)
            fs::remove(file(".rubrica.csv.new"));
    };
    EXPECT_THROW(SavePhoneBook(book, dir(), nullptr, takeAway), std::system_error);
    EXPECT_EQ(read(), old);
    // The failed save moves the backup back to rubrica.csv, so no rubrica.0 remains.
    EXPECT_EQ(names(), std::set<std::string>{"rubrica.csv"});
}

// Texts the reader would change (an outer pair of quotes or brackets taken
// off, a text of many ";" cut at the 21st field) are written so that load,
// save and load again give the same tree, and later saves change nothing.
TEST_F(PhoneBookFileTest, TextsSurviveRepeatedSaves)
{
    // Builds "p1;p2;...;p25", more pieces than one line's fields.
    std::string label = "p1";
    for (int i = 2; i <= 25; ++i)
        label += ";p" + std::to_string(i);
    struct Case
    {
        const char* name;
        std::string firstName;
        Rows infos;            // the texts of the information lines in the tree
        Rows wantInfos;        // what a load gives back; empty: the same, divided at ";"
        int numberedFirst = 0; // lines "1", "2"... before infos
    };
    const std::vector<Case> cases = {
        {"quoted texts",
         "Mario",
         {"\"nota\"", "\"\"nota\"\"", "\"\"", "''", "()", "'x'", "(y)", "((z))", "(a'", "\"b", "c\"", " \"d\" "},
         {}},
        {"quoted first name", "\"Mario\"", {"1"}, {}},
        {"bracketed first name", "(Mario)", {}, {}},
        {"label of 25 pieces", "Mario", {label, "last"}, {}},
        {"label of 25 pieces after 18 lines", "Mario", {label}, {}, 18},
        {"quoted pieces of a label", "Mario", {"\"x\";(y);z;;  ;'w'"}, {"\"x\"", "(y)", "z", "'w'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneBook book;
        Node* contact = book.addContact("Rossi;Mario").contact;
        book.setText(contact, c.firstName);
        Rows infos;
        for (int i = 1; i <= c.numberedFirst; ++i)
            infos.push_back(std::to_string(i));
        infos.insert(infos.end(), c.infos.begin(), c.infos.end());
        Rows want = c.wantInfos;
        // Splits at every ";" and keeps empty pieces. For "a;;b", the first find gives 1 ("a",
        // start 2), the next gives 2 ("" and start 3), then npos takes the rest, "b".
        if (want.empty()) {
            for (const std::string& info : infos) {
                size_t start = 0;
                for (size_t end = info.find(';');; end = info.find(';', start)) {
                    want.push_back(info.substr(start, end == std::string::npos ? end : end - start));
                    if (end == std::string::npos)
                        break;
                    start = end + 1;
                }
            }
        }
        for (const std::string& info : infos)
            book.appendChild(contact, info, 5);

        write("");
        ASSERT_EQ(SavePhoneBook(book, dir()), 2);
        const std::string firstText = read();
        PhoneBook loaded;
        LoadPhoneBook(loaded, dir());
        std::string dump = "R|Rossi|" + c.firstName;
        for (const std::string& info : want)
            dump += "|" + info;
        EXPECT_EQ(DumpContacts(loaded), Rows{dump});

        ASSERT_EQ(SavePhoneBook(loaded, dir()), 2);
        // A second save of the reloaded tree must produce the same bytes as the first.
        EXPECT_EQ(read(), firstText);
        PhoneBook again;
        LoadPhoneBook(again, dir());
        EXPECT_EQ(DumpContacts(again, true), DumpContacts(loaded, true));
    }
}

// Surnames the reader would take a first character off keep it: they are
// written with the "?" marker wherever they stand.
TEST_F(PhoneBookFileTest, EditedSurnamesKeepTheirFirstCharacter)
{
    PhoneBook book;
    Node* surname = book.addContact("Rossi;Mario").contact->parent();
    book.setText(surname, "\"Rossi\"");
    write("");
    ASSERT_EQ(SavePhoneBook(book, dir()), 2);
    PhoneBook loaded;
    LoadPhoneBook(loaded, dir());
    // The added "?" marker keeps the opening quote from being stripped on load.
    EXPECT_EQ(DumpContacts(loaded), Rows{"?|\"Rossi\"|Mario"});
}

TEST_F(PhoneBookFileTest, FilesWrittenBeforeReadAsTheyDid)
{
    // Unprotected quotes in older files still lose their outer pair once.
    write("Rossi;Mario;\"nota\";(06 1);''\r\n");
    PhoneBook book;
    LoadPhoneBook(book, dir());
    EXPECT_EQ(DumpContacts(book), Rows{"R|Rossi|Mario|nota|06 1"});
}

TEST_F(PhoneBookFileTest, OverlongLinesAreCutAndCounted)
{
    // One line, cut once: it counts as one of the two cut lines, and only its first kMaxLineBytes
    // bytes arrive.
    const std::string longLine(3 * kMaxLineBytes + 5, 'x');
    // A cut that would fall inside a two-byte character is made before it.
    const std::string accented = std::string(kMaxLineBytes - 1, 'y') + "\xC3\xA8" + "zz";
    write("a\r\n" + longLine + "\r\n" + accented + "\nb", "input.txt");
    Rows got;
    const ReadResult result =
        ReadContactLines(file("input.txt"), [&got](std::string_view line) { got.emplace_back(line); });
    EXPECT_TRUE(result.read);
    EXPECT_EQ(result.linesCut, 2);
    EXPECT_EQ(got, (Rows{"a", std::string(kMaxLineBytes, 'x'), std::string(kMaxLineBytes - 1, 'y'), "b"}));

    write("Rossi;Mario\r\n" + longLine + "\r\nVerdi;Anna\r\n");
    PhoneBook book;
    const LoadResult load = LoadPhoneBook(book, dir());
    // A cut line still becomes a contact, so all three load. The message lists the file path and
    // does not mark the book as unreadable.
    EXPECT_EQ(load.message, "Alcune righe della rubrica superavano 1 MiB e sono state troncate:\n" + file().string());
    EXPECT_FALSE(load.unreadable);
    EXPECT_EQ(book.contactCount(), 3u);
}

TEST_F(PhoneBookFileTest, ImportAddsAndMerges)
{
    PhoneBook book;
    book.addContactLine("Rossi;Mario;1");
    // Commas and tabs also separate fields here: "ROSSI,MARIO,2" merges into the existing Rossi
    // Mario, and the tab line gives surname "Nome". The leading "?" marker of the second line is
    // taken off.
    write("ROSSI,MARIO,2\r\n?1Verdi;Anna\r\nNome\tCognome\r\n", "import.csv");
    EXPECT_TRUE(ImportContactLines(book, file("import.csv")));
    EXPECT_EQ(DumpContacts(book), (Rows{"?|1Verdi|Anna", "N|Nome|Cognome", "R|Rossi|Mario|1|2"}));
    write("", "empty.txt");
    // An empty or missing file adds nothing and returns false, so the count stays 3.
    EXPECT_FALSE(ImportContactLines(book, file("empty.txt")));
    EXPECT_FALSE(ImportContactLines(book, file("missing.txt")));
    EXPECT_EQ(book.contactCount(), 3u);
    EXPECT_FALSE(book.inBatch());
}

} // namespace
} // namespace telvox
