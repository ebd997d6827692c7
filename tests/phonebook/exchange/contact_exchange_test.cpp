// SPDX-License-Identifier: MIT
// Import of whole files (vCard, contacts-export CSV, plain lists) and the
// export: checked by an independent vCard reader and by a round trip.
#include "contact_export.h"
#include "contact_import.h"
#include "contact_text.h"
#include "phonebook.h"
#include "phonebook_file.h"
#include "phonebook_generator.h"
#include "vcard_writer.h"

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

class ContactExchange : public ::testing::Test
{
protected:
    fs::path path(const std::string& name) const { return fs::path(m_dir.path().toStdString()) / name; }

    fs::path write(const std::string& name, std::string_view bytes) const
    {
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
        SCOPED_TRACE(c.name);
        PhoneBook book;
        ImportContacts(book, write(c.file, c.bytes));
        EXPECT_EQ(DumpContacts(book), c.want);
        ExpectConsistent(book.root());
    }
}

TEST_F(ContactExchange, AFileThatCannotBeReadAddsNothing)
{
    fs::create_directory(path("cartella"));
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
    return {
        "Rossi;Mario;06 1234567;Fax 06 7654321;mario.rossi@example.com;http://www.example.com/a,b;"
        "Via Roma 1, 00184 Roma (RM);Compleanno 12/03;amico di \"Luca\";\"Mario\" <mario@example.com>;"
        "nota con \\ barra",
        "?\xC3\x89lodie;Anne;+33 1 23 45 67 89;Rue de la Paix (Paris)",
        "?;?;333 1",
        "?'t Hooft;Gerard;'t Hooft nota",
        "Bianchi;Dott. Luca;\"(tra parentesi)\";\"\"tra virgolette\"\"",
        "Bianchi;Anna",
    };
}

TEST_F(ContactExchange, ExportedCardsReadTheSameInAnIndependentReader)
{
    PhoneBook book;
    load(book, awkwardBook());
    std::vector<std::string> lines = bench::GenerateContactLines({.contacts = 300, .seed = 7});
    load(book, lines);
    const fs::path file = path("esportati.vcf");
    ASSERT_TRUE(ExportContacts(book, file, ExportFormat::VCard, path("libro")));

    // What every card must give back, as the checker prints it.
    std::vector<std::string> want;
    for (const auto& group : book.root()->children()) {
        for (const auto& surname : group->children()) {
            for (const auto& first : surname->children()) {
                const std::string surnameText(surname->text());
                const std::string firstText(first->text());
                std::vector<std::string> items = {"N\t" + surnameText + "\t" + firstText,
                                                  "FN\t" +
                                                      (firstText == "?" ? surnameText : firstText + " " + surnameText)};
                for (const auto& info : first->children()) {
                    const std::string text(info->text());
                    switch (InfoImageIndex(text)) {
                    case ImgPhone:
                        items.push_back("TEL\t" + text + "\t");
                        break;
                    case ImgFax:
                        items.push_back("TEL\t" + text + "\tfax");
                        break;
                    case ImgEmail:
                    case ImgPhoneEmail:
                        items.push_back("EMAIL\t" + text);
                        break;
                    case ImgLink:
                        items.push_back("URL\t" + text);
                        break;
                    case ImgAddress:
                        items.push_back("ADR\t" + text);
                        break;
                    default:
                        items.push_back("NOTE\t" + text);
                    }
                }
                std::sort(items.begin(), items.end());
                want.emplace_back("CARD");
                want.insert(want.end(), items.begin(), items.end());
            }
        }
    }
    want.push_back("CARDS\t" + std::to_string(book.contactCount()));

    QProcess checker;
    checker.start(TELVOX_PYTHON3, {TELVOX_VCARD_CHECK, QString::fromStdString(file.string())});
    ASSERT_TRUE(checker.waitForFinished(120000)) << "python3 with python3-vobject did not run";
    ASSERT_EQ(checker.exitCode(), 0) << checker.readAllStandardError().toStdString();
    std::vector<std::string> got;
    std::istringstream out(checker.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(out, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i;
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
    load(book, {many, "Lunghi;Carlo;26"});

    const fs::path file = path("libro.vcf");
    ASSERT_TRUE(ExportContacts(book, file, ExportFormat::VCard, path("libro")));
    PhoneBook again;
    ImportContacts(again, file);
    const std::vector<std::string> got = DumpContacts(again, true);
    const std::vector<std::string> want = DumpContacts(book, true);
    const auto diff = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    EXPECT_TRUE(diff.first == got.end() && diff.second == want.end())
        << (diff.first != got.end() ? *diff.first : "(end)") << "\nwanted\n"
        << (diff.second != want.end() ? *diff.second : "(end)");

    // The other format is the phone book file exactly as a save writes it.
    ASSERT_TRUE(ExportContacts(book, path("libro.csv"), ExportFormat::PhoneBookCsv, path("libro")));
    EXPECT_EQ(read(path("libro.csv")), PhoneBookFileText(book));
}

TEST_F(ContactExchange, TheExportNeverWritesOverThePhoneBook)
{
    fs::create_directory(path("libro"));
    const std::string old = "Rossi;Mario\r\n";
    write("libro/rubrica.csv", old);
    write("libro/rubrica.0", old);
    fs::create_hard_link(path("libro/rubrica.csv"), path("collegamento.csv"));
    fs::create_symlink(path("libro/rubrica.csv"), path("simbolico.vcf"));
    PhoneBook book;
    load(book, {"Verdi;Anna;1"});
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
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path("uscita")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"occupato.vcf"});
    // A folder that does not exist: nothing to write to.
    EXPECT_THROW(ExportContacts(book, path("manca/x.vcf"), ExportFormat::VCard, path("libro")), std::system_error);
}

TEST(VCardWriter, FoldsLongLinesWithoutCuttingACharacter)
{
    PhoneBook book;
    std::string note = "Nota";
    for (int i = 0; i < 60; ++i)
        note += " \xC3\xA8";
    book.addContactLine("Rossi;Mario;" + note);
    const std::string text = VCardText(book);
    std::istringstream in(text);
    std::string unfolded;
    for (std::string line; std::getline(in, line);) {
        ASSERT_TRUE(line.ends_with('\r'));
        line.pop_back();
        EXPECT_LE(line.size(), 75u);
        if (line.starts_with(' '))
            unfolded += line.substr(1);
        else
            unfolded += "\n" + line;
        ASSERT_FALSE(line.empty());
        EXPECT_NE(static_cast<unsigned char>(line[line.starts_with(' ') ? 1 : 0]) & 0xC0, 0x80) << line;
    }
    EXPECT_NE(unfolded.find("\nNOTE:" + note + "\n"), std::string::npos);
}

} // namespace
} // namespace telvox::test
