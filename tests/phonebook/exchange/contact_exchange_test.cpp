// SPDX-License-Identifier: MIT
// Import of whole files (vCard, contacts-export CSV, plain lists) and the
// export: checked by an independent vCard reader and by a round trip.
#include "phonebook/exchange/contact_export.h"
#include "phonebook/exchange/contact_import.h"
#include "phonebook/exchange/vcard_writer.h"
#include "phonebook/file/phonebook_file.h"
#include "phonebook/text/contact_text.h"
#include "phonebook/text/text_encoding.h"
#include "phonebook/tree/phonebook.h"
#include "phonebook_generator.h"

#include "tree_dump.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace telvox::test {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder. path() maps a file name into that folder, and every
// file a test writes or exports goes there.
class ContactExchange : public ::testing::Test
{
protected:
    fs::path path(const std::string& name) const { return fs::path(m_dir.path().toStdString()) / name; }

    fs::path write(const std::string& name, std::string_view bytes) const
    {
        // Writes the bytes unchanged in binary mode, so CR, LF, zero bytes and byte-order marks
        // reach the importer as given. Returning the path lets a call be passed straight to
        // ImportContacts.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // Adds every line between beginBatch and endBatch, so the book receives them as one batch.
    static void load(PhoneBook& book, const std::vector<std::string>& lines)
    {
        book.beginBatch();
        for (const std::string& line : lines)
            book.addContactLine(line);
        book.endBatch();
    }

private:
    QTemporaryDir m_dir;
};

// Makes UTF-16 little-endian bytes: the FF FE byte-order mark, then each byte followed by a zero
// high byte. This is only correct for ASCII input; for example "AB" becomes FF FE 41 00 42 00.
std::string utf16le(std::string_view ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST_F(ContactExchange, ImportTellsTheKindOfFileByItsContent)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::string bytes;
        std::vector<std::string> want;
    };
    // Each case names its file and expects the listed contact dump. The .txt name holding a vCard
    // shows that the content, not the extension, decides the kind. A header row not known as an
    // exporter's is kept as an ordinary contact line.
    const Case cases[] = {
        {"vCard",
         "rubrica.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Rossi;Mario;;;\r\nTEL:06 1\r\nEND:VCARD\r\n",
         {"R|Rossi|Mario|06 1"}},
        {"vCard with a UTF-8 byte-order mark and a .txt name",
         "contatti.txt",
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\nN:Rossi;Mario\nEND:VCARD\n",
         {"R|Rossi|Mario"}},
        {"vCard in UTF-16",
         "contatti.vcf",
         utf16le("BEGIN:VCARD\r\nN:Verdi;Anna\r\nTEL:2\r\nEND:VCARD\r\n"),
         {"V|Verdi|Anna|2"}},
        {"Thunderbird CSV",
         "tb.csv",
         "First Name,Last Name,Display Name,Primary Email,Home Phone,Notes\r\nAnna,Verdi,,anna@example.it,06 2,\r\n",
         {"V|Verdi|Anna|anna@example.it|casa 06 2"}},
        {"a list with titles of its own keeps today's rule",
         "lista.csv",
         "Cognome,Nome,Telefono\r\nRossi,Mario,06 1\r\n",
         {"C|Cognome|Nome|Telefono", "R|Rossi|Mario|06 1"}},
        {"plain contact lines",
         "lista.txt",
         "Rossi;Mario;06 1\r\nVerdi\tAnna\t2\r\n",
         {"R|Rossi|Mario|06 1", "V|Verdi|Anna|2"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to every failure inside this loop iteration.
        SCOPED_TRACE(c.name);
        PhoneBook book;
        ImportContacts(book, write(c.file, c.bytes));
        EXPECT_EQ(DumpContacts(book), c.want);
        // After each import the whole tree must also pass ExpectConsistent, not just the dump.
        ExpectConsistent(book.root());
    }
}

TEST_F(ContactExchange, AFileThatCannotBeReadAddsNothing)
{
    fs::create_directory(path("cartella"));
    // Neither a path that does not exist nor a folder given as a file may add a contact.
    for (const fs::path& file : {path("sparito.vcf"), path("cartella")}) {
        SCOPED_TRACE(file.string());
        PhoneBook book;
        ImportContacts(book, file);
        EXPECT_EQ(book.contactCount(), 0u);
    }
}

// A book with every kind of information line, and texts that need care.
std::vector<std::string> awkwardBook()
{
    // Lines with quotes, a backslash, commas inside a URL, leading '?' names, labelled numbers in
    // mixed case, dates partly or wholly invalid, and labelled addresses. The round-trip test
    // loads them next to generated contacts.
    return {
        "Rossi;Mario;06 1234567;Fax 06 7654321;mario.rossi@example.com;http://www.example.com/a,b;"
        "Via Roma 1, 00184 Roma (RM);Compleanno 12/03;amico di \"Luca\";\"Mario\" <mario@example.com>;"
        "nota con \\ barra",
        "?\xC3\x89lodie;Anne;+33 1 23 45 67 89;Rue de la Paix (Paris)",
        "?;?;333 1",
        "?'t Hooft;Gerard;'t Hooft nota",
        "Bianchi;Dott. Luca;\"(tra parentesi)\";\"\"tra virgolette\"\"",
        "Bianchi;Anna",
        "Neri;Ugo;Tel. 06 1;cell. 333 2;Fax 06 3;fax casa 06 4;Cell.333 5;Compleanno: 23/04/1975;"
        "compleanno 01/01;Compleanno: 1975;Compleanno 31/02/19;Corso Italia 5, 40121 Bologna;"
        "Indirizzo: Corso Francia 5, 10138, Torino;Indirizzo: Corso Italia 7, 40121 Bologna;_$!<Mobile>!$_ 06 5",
    };
}

// What python3-vobject, an independent reader, finds in a vCard file: the
// lines vcard_check.py prints.
std::vector<std::string> independentReading(const fs::path& file)
{
    QProcess checker;
    // The interpreter and script paths come from build definitions. Failures are only EXPECTs, so
    // whatever output there is still gets returned and compared.
    checker.start(TELVOX_PYTHON3, {TELVOX_VCARD_CHECK, QString::fromStdString(file.string())});
    EXPECT_TRUE(checker.waitForFinished(120000)) << "python3 with python3-vobject did not run";
    EXPECT_EQ(checker.exitCode(), 0) << checker.readAllStandardError().toStdString();
    std::vector<std::string> got;
    std::istringstream out(checker.readAllStandardOutput().toStdString());
    // One entry per line the script printed, with tab-separated fields.
    for (std::string line; std::getline(out, line);)
        got.push_back(line);
    return got;
}

TEST_F(ContactExchange, EachLineIsExportedAsWhatTheImportMadeOfIt)
{
    struct Case
    {
        const char* line;
        std::string item; // as the independent reader gives it back
    };
    // The expected item is tab-separated: property, value, and for TEL the types joined by commas.
    // For example, "fax ufficio 02 1" gives value "02 1" with "fax,work". "Compleanno 12/03" has
    // no year and becomes "--0312", while "Compleanno: 1975" has no day and stays a NOTE.
    const Case cases[] = {
        {"Cell. 333 1234567", "TEL\t333 1234567\tcell"},
        {"cell. 347 1", "TEL\t347 1\tcell"},
        {"Tel. 06 1234567", "TEL\t06 1234567\t"},
        {"06 7654321", "TEL\t06 7654321\t"},
        {"Fax 06 7654321", "TEL\t06 7654321\tfax"},
        {"fax ufficio 02 1", "TEL\t02 1\tfax,work"},
        {"casa +39 06 2", "TEL\t+39 06 2\thome"},
        {"Ufficio (02) 3", "TEL\t(02) 3\twork"},
        {"06 5555 fax", "TEL\t06 5555 fax\tfax"},
        {"Compleanno 12/03", "BDAY\t--0312"},
        {"Compleanno: 23/04/1975", "BDAY\t1975-04-23"},
        {"Compleanno: 1975", "NOTE\tCompleanno: 1975"},
        {"Corso Italia 5, 40121 Bologna", "ADR\tCorso Italia 5, 40121 Bologna"},
        {"Via Roma 1, 00184 Roma (RM)", "ADR\tVia Roma 1, 00184 Roma (RM)"},
        {"Indirizzo: Corso Francia 5, 10138, Torino", "ADR\tCorso Francia 5, 10138, Torino"},
        {"Amico di Luca", "NOTE\tAmico di Luca"},
        {"mario.rossi@example.com", "EMAIL\tmario.rossi@example.com"},
        {"http://www.example.com/a,b", "URL\thttp://www.example.com/a,b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PhoneBook book;
        book.addContactLine(std::string("Rossi;Mario;") + c.line);
        const fs::path file = path("una.vcf");
        ASSERT_TRUE(ExportContacts(book, file, ExportFormat::VCard, path("libro")));
        // The reader prints CARD first and CARDS with the card count last; the three properties
        // come in between.
        const std::vector<std::string> want = {"CARD", "FN\tMario Rossi", "N\tRossi\tMario", c.item, "CARDS\t1"};
        std::vector<std::string> got = independentReading(file);
        ASSERT_EQ(got.size(), want.size());
        // Only the entries between the first and the last are sorted on both sides, so the order
        // of the properties inside the card does not matter.
        std::sort(got.begin() + 1, got.end() - 1);
        std::vector<std::string> sortedWant = want;
        std::sort(sortedWant.begin() + 1, sortedWant.end() - 1);
        EXPECT_EQ(got, sortedWant);

        // ... and read back by the import, the line as it was.
        PhoneBook again;
        ImportContacts(again, file);
        // Importing the exported file must give back the same dump as the book it came from.
        EXPECT_EQ(DumpContacts(again), DumpContacts(book));
    }
}

TEST_F(ContactExchange, AnExportedBookHasNoTextForATelephoneNumber)
{
    PhoneBook book;
    // 300 contacts generated from seed 7, so each run exports the same book.
    load(book, bench::GenerateContactLines({.contacts = 300, .seed = 7}));
    const fs::path file = path("esportati.vcf");
    ASSERT_TRUE(ExportContacts(book, file, ExportFormat::VCard, path("libro")));
    const std::vector<std::string> got = independentReading(file);
    ASSERT_FALSE(got.empty());
    // The last line the reader prints is the card count, which must equal the book's contact
    // count.
    EXPECT_EQ(got.back(), "CARDS\t" + std::to_string(book.contactCount()));
    int phones = 0;
    for (const std::string& item : got) {
        if (!item.starts_with("TEL\t"))
            continue;
        ++phones;
        // The value sits between the tab after "TEL" and the next tab. With no further tab, find
        // gives npos and substr takes the rest of the line.
        const std::string number = item.substr(4, item.find('\t', 4) - 4);
        // A number may contain only digits, spaces and + ( ) - /. Any word left in the value fails
        // here.
        EXPECT_EQ(number.find_first_not_of("0123456789 +()-/"), std::string::npos) << item;
    }
    // More than 100 numbers are required, so the check above cannot pass on an export with hardly
    // any phones.
    EXPECT_GT(phones, 100);
}

TEST_F(ContactExchange, ABookExportedAndImportedIntoAnEmptyBookIsTheSameTree)
{
    PhoneBook book;
    load(book, awkwardBook());
    load(book, bench::GenerateContactLines({.contacts = 2000, .seed = 3}));
    // More than 19 information lines on one contact.
    std::string many = "Lunghi;Carlo";
    for (int i = 1; i <= 25; ++i)
        many += ";" + std::to_string(i);
    // A separate line with the same surname and name follows the 25-line one. The round trip must
    // reproduce whatever the book made of it.
    load(book, {many, "Lunghi;Carlo;26"});

    const fs::path file = path("libro.vcf");
    ASSERT_TRUE(ExportContacts(book, file, ExportFormat::VCard, path("libro")));
    PhoneBook again;
    ImportContacts(again, file);
    // Both books are dumped with the same second argument so the dumps can be compared line by
    // line.
    const std::vector<std::string> got = DumpContacts(again, true);
    const std::vector<std::string> want = DumpContacts(book, true);
    // mismatch walks both dumps together. Both iterators at their end means the dumps are equal;
    // otherwise the message shows the first differing line from each side.
    const auto diff = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    EXPECT_TRUE(diff.first == got.end() && diff.second == want.end())
        << (diff.first != got.end() ? *diff.first : "(end)") << "\nwanted\n"
        << (diff.second != want.end() ? *diff.second : "(end)");

    // The other format is the phone book file exactly as a save writes it.
    ASSERT_TRUE(ExportContacts(book, path("libro.csv"), ExportFormat::PhoneBookCsv, path("libro")));
    // The phone-book CSV export must match, byte for byte, the text a save writes for the same
    // book.
    EXPECT_EQ(read(path("libro.csv")), PhoneBookFileText(book));
}

TEST_F(ContactExchange, TheExportNeverWritesOverThePhoneBook)
{
    // The book folder holds the book file and a numbered file with the same old content. A hard
    // link and a symbolic link outside the folder lead to the book file.
    fs::create_directory(path("libro"));
    const std::string old = "Rossi;Mario\r\n";
    write("libro/rubrica.csv", old);
    write("libro/rubrica.0", old);
    fs::create_hard_link(path("libro/rubrica.csv"), path("collegamento.csv"));
    fs::create_symlink(path("libro/rubrica.csv"), path("simbolico.vcf"));
    PhoneBook book;
    load(book, {"Verdi;Anna;1"});
    // Each name reaches one of the book's own files: directly, through "..", through the hard link
    // or through the symlink. Each export must be refused, and both files must keep their old
    // content.
    for (const char* name :
         {"libro/rubrica.csv", "libro/rubrica.0", "libro/../libro/rubrica.csv", "collegamento.csv", "simbolico.vcf"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ExportContacts(book, path(name), ExportFormat::VCard, path("libro")));
    }
    EXPECT_EQ(read(path("libro/rubrica.csv")), old);
    EXPECT_EQ(read(path("libro/rubrica.0")), old);
    // Beside the book, under another name, is allowed.
    EXPECT_TRUE(ExportContacts(book, path("libro/rubrica.vcf"), ExportFormat::VCard, path("libro")));
}

TEST_F(ContactExchange, AFailedExportLeavesTheTargetAndNoTemporaryFile)
{
    // A folder where the file should go: the rename over it fails.
    fs::create_directories(path("uscita/occupato.vcf"));
    write("uscita/occupato.vcf/dentro", "vecchio");
    PhoneBook book;
    load(book, {"Verdi;Anna;1"});
    EXPECT_THROW(ExportContacts(book, path("uscita/occupato.vcf"), ExportFormat::VCard, path("libro")),
                 std::system_error);
    EXPECT_EQ(read(path("uscita/occupato.vcf/dentro")), "vecchio");
    // After the failure the output folder holds only the occupied name, so no temporary file was
    // left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path("uscita")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"occupato.vcf"});
    // A folder that does not exist: nothing to write to.
    EXPECT_THROW(ExportContacts(book, path("manca/x.vcf"), ExportFormat::VCard, path("libro")), std::system_error);
}

TEST_F(ContactExchange, AQuotedLineBreakStaysInItsFieldInEveryCsvFlavour)
{
    struct Flavour
    {
        const char* name;
        std::vector<std::string> header;
        std::vector<std::string> record;
    };
    // Header and record as four exporters write them. The quoted notes field holds a CRLF or LF
    // line break, a semicolon, a comma and doubled quotes.
    const Flavour flavours[] = {
        {"Thunderbird (Italian)",
         {"Nome", "Cognome", "Nome visualizzato", "Email principale", "Telefono casa", "Numero cellulare", "Note"},
         {"Anna", "Verdi", "", "anna@esempio.it", "06 2", "", "\"Prima riga\r\nseconda; riga, \"\"citata\"\"\""}},
        {"Thunderbird (English)",
         {"First Name", "Last Name", "Display Name", "Primary Email", "Home Phone", "Mobile Number", "Notes"},
         {"Anna", "Verdi", "", "anna@esempio.it", "06 2", "", "\"Prima riga\nseconda; riga, \"\"citata\"\"\""}},
        {"Outlook (Italian)",
         {"Nome", "Cognome", "Indirizzo posta elettronica", "Abitazione", "Cellulare", "Note"},
         {"Anna", "Verdi", "anna@esempio.it", "06 2", "", "\"Prima riga\r\nseconda; riga, \"\"citata\"\"\""}},
        {"Google Contacts",
         {"Given Name", "Family Name", "E-mail 1 - Value", "Phone 1 - Label", "Phone 1 - Value", "Notes"},
         {"Anna", "Verdi", "anna@esempio.it", "Home", "06 2", "\"Prima riga\r\nseconda; riga, \"\"citata\"\"\""}},
    };
    for (const Flavour& flavour : flavours) {
        // Each flavour is tried with comma, semicolon and tab separators. The quoted field
        // contains both ';' and ',', so the quotes must hold whichever separator is in use.
        for (const char separator : {',', ';', '\t'}) {
            SCOPED_TRACE(std::string(flavour.name) + " separated by '" + separator + "'");
            std::string csv;
            for (const auto* row : {&flavour.header, &flavour.record}) {
                for (size_t i = 0; i < row->size(); ++i)
                    csv += (i > 0 ? std::string(1, separator) : std::string()) + (*row)[i];
                csv += "\r\n";
            }
            // A further line follows the quoted record. The break inside the quotes must not
            // swallow it, so the book ends with exactly two contacts, the Verdi one second.
            csv += "Bianchi,Luca,,,,,\r\n";
            PhoneBook book;
            const ImportResult result = ImportContacts(book, write("esportati.csv", csv));
            // An empty message means the import reported nothing unusual.
            EXPECT_EQ(result.message, "");
            const std::vector<std::string> contacts = DumpContacts(book);
            ASSERT_EQ(contacts.size(), 2u);
            // Inside the field, the line break becomes a space, the semicolon a comma, and the
            // doubled quotes single quotes.
            EXPECT_EQ(contacts[1], "V|Verdi|Anna|anna@esempio.it|casa 06 2|Prima riga seconda, riga, \"citata\"");
        }
    }
}

TEST_F(ContactExchange, ATextLongerThanABookLineIsShortenedAndTheRestOfTheContactKept)
{
    // 1,126,400 bytes, and a two-byte character where the cut falls.
    std::string note(1126400, 'x');
    // From offset 1048000 to the end, every byte pair becomes one two-byte character, so the
    // shortening has to cut at a character boundary wherever it falls.
    for (size_t i = 1048000; i < note.size(); i += 2)
        note.replace(i, 2, "\xC3\xA8");
    std::string folded;
    // Pieces of 60 bytes joined by CRLF and a space, as vCard folding writes them. The importer
    // must unfold the note before deciding it is too long.
    for (size_t i = 0; i < note.size(); i += 60)
        folded += (i > 0 ? "\r\n " : "") + note.substr(i, 60);
    const std::string unfolded(5 * 1048576 + 7, 'y'); // longer than the import keeps of a line
    struct Case
    {
        const char* name;
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"a folded vCard note", "lunga.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Rossi;Mario;;;\r\nNOTE:" + folded +
             "\r\nTEL;TYPE=CELL:333 1\r\nEMAIL:mario@esempio.it\r\nEND:VCARD\r\n"},
        {"a vCard note on one line longer than the import keeps", "lunghissima.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Rossi;Mario;;;\r\nNOTE:" + unfolded +
             "\r\nTEL;TYPE=CELL:333 1\r\nEMAIL:mario@esempio.it\r\nEND:VCARD\r\n"},
        {"a CSV note", "lunga.csv",
         "First Name,Last Name,Display Name,Notes,Mobile Phone,E-mail Address\r\nMario,Rossi,,\"" + note +
             "\",333 1,mario@esempio.it\r\n"},
        {"a list line", "lunga.txt", "Rossi;Mario;" + unfolded + ";cell. 333 1;mario@esempio.it\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh book folder with an empty book file for each case, removed again at the end of
        // the loop.
        fs::create_directories(path("libro"));
        write("libro/rubrica.csv", "");
        PhoneBook book;
        const ImportResult result = ImportContacts(book, write(c.file, c.bytes));
        // Every case must report the shortening once and name the imported file.
        EXPECT_EQ(result.message, "Alcuni testi superavano la lunghezza di una riga della rubrica (1 MiB) e sono "
                                  "stati accorciati:\n" +
                                      path(c.file).string());
        ASSERT_EQ(SavePhoneBook(book, path("libro")), 2);
        PhoneBook loaded;
        // Saving and reloading must give no message, so the shortened text fits in a book line.
        const LoadResult load = LoadPhoneBook(loaded, path("libro"));
        EXPECT_EQ(load.message, "");
        const std::vector<std::string> contacts = DumpContacts(loaded);
        ASSERT_EQ(contacts.size(), 1u);
        // The cut must not leave half of a multi-byte character.
        EXPECT_TRUE(IsValidUtf8(contacts[0]));
        // A list line is cut as a whole, as the phone book file's own lines
        // are; a card or record keeps the fields after the long one.
        if (!std::string_view(c.file).ends_with(".txt")) {
            EXPECT_TRUE(contacts[0].ends_with("|cell. 333 1|mario@esempio.it")) << contacts[0].substr(0, 40);
        }
        // What was saved and reloaded must equal the book that was imported.
        EXPECT_EQ(DumpContacts(loaded), DumpContacts(book));
        fs::remove_all(path("libro"));
    }
}

TEST_F(ContactExchange, AFileTooLargeToImportIsRefusedBeforeItIsRead)
{
    const fs::path file = write("enorme.vcf", "BEGIN:VCARD\r\nN:Rossi;Mario\r\nEND:VCARD\r\n");
    // The growing resize adds zero bytes after the card, pushing the size one byte over
    // kMaxImportFileBytes.
    fs::resize_file(file, kMaxImportFileBytes + 1); // sparse: takes no room on the disk
    PhoneBook book;
    const ImportResult result = ImportContacts(book, file);
    EXPECT_EQ(result.message,
              "Il file \xC3\xA8 troppo grande per essere importato (pi\xC3\xB9 di 1 GiB):\n" + file.string());
    EXPECT_EQ(book.contactCount(), 0u);
    // One byte less is read (its zeros make a line the import shortens).
    fs::resize_file(file, kMaxImportFileBytes);
    // The same book is reused, so its count going from 0 to 1 shows the card was read at exactly
    // the limit.
    EXPECT_EQ(ImportContacts(book, file).message.find("troppo grande"), std::string::npos);
    EXPECT_EQ(book.contactCount(), 1u);
}

TEST_F(ContactExchange, AUtf16FileIsReadAcrossThePiecesItIsReadIn)
{
    // Enough cards to fill several pieces, each with a character outside
    // the basic plane (a pair of UTF-16 units) and an odd length.
    std::string cards;
    for (int i = 0; i < 3000; ++i) {
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Rossi" + std::to_string(i) +
                 ";Mario;;;\r\nNOTE:nota \xF0\x9F\x98\x80 " + std::string(static_cast<size_t>(i % 7), 'x') +
                 "\r\nEND:VCARD\r\n";
    }
    // The UTF-8 text is turned into UTF-16 units so the loop below can write each unit's two bytes
    // in either order.
    const QString text = QString::fromUtf8(cards.data(), static_cast<qsizetype>(cards.size()));
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        // After the byte-order mark, each unit goes out high byte first for big endian and low
        // byte first for little endian. A four-byte UTF-8 character becomes two units here.
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        PhoneBook book;
        ImportContacts(book, write("utf16.vcf", bytes));
        ASSERT_EQ(book.contactCount(), 3000u);
        const std::vector<std::string> contacts = DumpContacts(book);
        for (const std::string& contact : contacts)
            ASSERT_NE(contact.find("|nota \xF0\x9F\x98\x80"), std::string::npos) << contact;
    }
}

TEST(VCardWriter, FoldsLongLinesWithoutCuttingACharacter)
{
    PhoneBook book;
    std::string note = "Nota";
    // 60 repeats of a space and a two-byte character make a 184-byte note, far over one line, so
    // the writer must fold it.
    for (int i = 0; i < 60; ++i)
        note += " \xC3\xA8";
    book.addContactLine("Rossi;Mario;" + note);
    const std::string text = VCardText(book);
    std::istringstream in(text);
    std::string unfolded;
    // getline drops the LF, so each line must still end in CR. Without it a line has at most 75
    // bytes. Lines starting with a space are continuations, joined without that space.
    for (std::string line; std::getline(in, line);) {
        ASSERT_TRUE(line.ends_with('\r'));
        line.pop_back();
        EXPECT_LE(line.size(), 75u);
        if (line.starts_with(' '))
            unfolded += line.substr(1);
        else
            unfolded += "\n" + line;
        ASSERT_FALSE(line.empty());
        // The first content byte must not be a UTF-8 continuation byte (bits 10xxxxxx), which
        // would mean a fold split a character.
        EXPECT_NE(static_cast<unsigned char>(line[line.starts_with(' ') ? 1 : 0]) & 0xC0, 0x80) << line;
    }
    // Unfolded, the NOTE line must hold the original note unchanged.
    EXPECT_NE(unfolded.find("\nNOTE:" + note + "\n"), std::string::npos);
}

} // namespace
} // namespace telvox::test
