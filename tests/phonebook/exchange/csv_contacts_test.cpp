// SPDX-License-Identifier: MIT
// CSV exports of Google Contacts, Outlook and Thunderbird read into contact lines.
#include "phonebook/exchange/csv_contacts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace telvox::test {
namespace {

// Returns std::nullopt when ReadHeaderCsvContacts reports false, meaning the text was not taken
// for an export. Otherwise it returns every line handed to the callback, in the order given, so an
// export that yields no contacts comes back as an empty vector and stays distinct from nullopt.
std::optional<std::vector<std::string>> linesOf(std::string_view csv)
{
    std::vector<std::string> lines;
    // emplace_back builds a std::string from each view, so the vector owns its text after the
    // reader returns.
    if (!ReadHeaderCsvContacts(csv, [&lines](std::string_view line) { lines.emplace_back(line); }))
        return std::nullopt;
    return lines;
}

// One export sample: name labels failures through SCOPED_TRACE, csv is the whole file as read, and
// want is the expected contact lines in order, one per contact.
struct Case
{
    const char* name;
    std::string csv;
    std::vector<std::string> want;
};

// Each expected line begins with surname then given names. In Outlook, a birthday of 0/0/00 gives
// no birthday field, the title Dott. goes before the first name, and E-mail Type, display name and
// priority columns leave no trace. In the Windows-1252 sample the accented letters come out as
// UTF-8, and a ";" inside a quoted cell becomes ", ". A Thunderbird row with only a display name
// splits it, so "Zio Carlo" gives surname Carlo, and the birth columns 1950, 7, 4 give the
// zero-padded 04/07/1950.
TEST(HeaderCsv, ExportsOfTheContactProgramsAreReadByTheirColumns)
{
    // In the Google sample the row of only commas yields no line, so three data rows give two. The
    // cell "a ::: b" gives two e-mail fields. Labels become prefixes: "Mobile" becomes "cell.",
    // "Work Fax" becomes "fax ufficio", and the custom "Nonna" is kept as written. The split
    // address columns are joined as street, postal code, city, region, country. Anna, who has only
    // the formatted address, keeps that text. A quoted note's line break becomes a space.
    const Case cases[] = {
        {"Google Contacts: numbered columns, labels, several values in a cell, a quoted note over two lines",
         "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last Name,Name Prefix,"
         "Name Suffix,Nickname,File As,Organization Name,Organization Title,Organization Department,Birthday,Notes,"
         "Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,"
         "Phone 2 - Value,Address 1 - Label,Address 1 - Formatted,Address 1 - Street,Address 1 - City,"
         "Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
         "Address 1 - Extended Address\r\n"
         "Mario,,Rossi,,,,,,,,ACME,Direttore,,1975-04-23,\"Nota con \"\"virgolette\"\", virgola\r\ne a capo\",,"
         "* myContacts,* Home,mario@example.com ::: m.rossi@example.org,Mobile,+39 333 1234567,Work Fax,"
         "06 7654321,Home,\"Via Roma 1\r\n00184 Roma RM\r\nItalia\",Via Roma 1,Roma,,RM,00184,Italia,\r\n"
         ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n"
         "Anna,,,,,,,,,,,,,,,,* myContacts,,,Nonna,06 111,,,,\"Piazza Navona 2, Roma\",,,,,,,\r\n",
         {"Rossi;Mario;ACME, Direttore;Compleanno: 23/04/1975;Nota con \"virgolette\", virgola e a capo;"
          "mario@example.com;m.rossi@example.org;cell. +39 333 1234567;fax ufficio 06 7654321;"
          "Via Roma 1, 00184, Roma, RM, Italia",
          "Anna;;Nonna 06 111;Piazza Navona 2, Roma"}},
        {"Outlook (English): fixed columns by kind, an empty birthday written 0/0/00",
         "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business Street,"
         "Business City,Business State,Business Postal Code,Business Country/Region,Home Street,Home City,"
         "Home Postal Code,Business Fax,Business Phone,Home Phone,Mobile Phone,Birthday,E-mail Address,"
         "E-mail Type,E-mail Display Name,Notes,Priority,Sensitivity,Web Page\r\n"
         "Dott.,Luca,,Bianchi,,Studio Bianchi,,,Corso Italia 5,Milano,MI,20122,Italia,,,,02 7654321,"
         "02 1234567,,340 1112223,0/0/00,luca@studio.it,SMTP,Luca Bianchi (luca@studio.it),,Normal,Normal,"
         "www.studiobianchi.it\r\n",
         {"Bianchi;Dott. Luca;Studio Bianchi;Indirizzo: Corso Italia 5, 20122, Milano, MI, Italia;"
          "fax ufficio 02 7654321;ufficio 02 1234567;cell. 340 1112223;luca@studio.it;www.studiobianchi.it"}},
        {"Outlook (Italian) in Windows-1252, separated by semicolons",
         "Titolo;Nome;Secondo nome;Cognome;Titolo accademico;Societ\xE0;Reparto;Posizione;Via (uff.);"
         "Citt\xE0 (uff.);Provincia (uff.);CAP (uff.);Paese/area geografica (uff.);Fax (uff.);Ufficio;"
         "Abitazione;Cellulare;Compleanno;Indirizzo posta elettronica;Note;Pagina Web\r\n"
         ";Giulia;;Esposito;;;;;\"Via Toledo 10; interno 3\";Napoli;NA;80134;Italia;;081 1234567;;;23/04/1975;"
         "giulia@esempio.it;Caff\xE8 alle 11;\r\n",
         {"Esposito;Giulia;Via Toledo 10, interno 3, 80134, Napoli, NA, Italia;ufficio 081 1234567;"
          "Compleanno: 23/04/1975;giulia@esempio.it;Caff\xC3\xA8 alle 11"}},
        {"Thunderbird: a display name only, a birthday in three columns, a trailing separator",
         "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,Work Phone,"
         "Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,Home City,Home State,"
         "Home ZipCode,Home Country,Work Address,Work Address 2,Work City,Work State,Work ZipCode,Work Country,"
         "Job Title,Department,Organization,Web Page 1,Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,"
         "Custom 2,Custom 3,Custom 4,Notes,\n"
         ",,Zio Carlo,,carlo@example.net,,,,055 123456,,,,Via dei Servi 3,,Firenze,FI,50122,Italia,,,,,,,,,,,"
         ",1950,7,4,,,,,,\n",
         {"Carlo;Zio;carlo@example.net;casa 055 123456;Via dei Servi 3, 50122, Firenze, FI, Italia;"
          "Compleanno: 04/07/1950"}},
        {"Thunderbird (Italian): every column as its Italian localisation titles it, a note over two lines",
         "Nome,Cognome,Nome visualizzato,Soprannome,Email principale,Email secondaria,Nome Instant Messenger,"
         "Telefono lavoro,Telefono casa,Numero fax,Numero cercapersone,Numero cellulare,Indirizzo di casa,"
         "Indirizzo di casa 2,Citt\xC3\xA0 di residenza,Provincia di residenza,CAP di residenza,"
         "Nazione di residenza,Indirizzo di lavoro,Indirizzo di lavoro 2,Citt\xC3\xA0 di lavoro,"
         "Provincia di lavoro,CAP di lavoro,Nazione di lavoro,Qualifica,Reparto,Organizzazione,Pagina web 1,"
         "Pagina web 2,Anno di nascita,Mese di nascita,Giorno di nascita,Personalizzato 1,Personalizzato 2,"
         "Personalizzato 3,Personalizzato 4,Note,\r\n"
         "Maria,Bianchi,Maria Bianchi,Mari,maria@esempio.it,mb@esempio.org,mbianchi,02 111,02 222,02 333,,"
         "347 444,Via Verdi 4,scala A,Milano,MI,20121,Italia,Corso Como 1,,Milano,MI,20154,Italia,Avvocato,"
         "Legale,Studio B,www.studiob.it,,1970,3,9,,,,,\"Prima riga\r\nseconda riga\",\r\n",
         {"Bianchi;Maria;maria@esempio.it;mb@esempio.org;ufficio 02 111;casa 02 222;fax 02 333;cell. 347 444;"
          "Via Verdi 4, scala A, 20121, Milano, MI, Italia;Indirizzo: Corso Como 1, 20154, Milano, MI, Italia;"
          "Studio B, Legale, Avvocato;www.studiob.it;Compleanno: 09/03/1970;Prima riga seconda riga"}},
        {"Thunderbird (Italian), with the e-mail titles of earlier versions, separated by semicolons",
         "Nome;Cognome;Nome visualizzato;E-mail primaria;E-mail secondaria;Telefono lavoro;Note\r\n"
         "Ugo;Neri;;ugo@esempio.it;;011 5;\r\n",
         {"Neri;Ugo;ugo@esempio.it;ufficio 011 5"}},
        {"Thunderbird (Italian), tab separated",
         "Nome\tCognome\tNome visualizzato\tNumero cellulare\tTelefono abitazione\tNote\n"
         "Paolo\tGalli\tPaolo Galli\t348 9\t\tvicino di casa\n",
         {"Galli;Paolo;cell. 348 9;vicino di casa"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags any failure below with the sample's name, since one test covers every
        // export.
        SCOPED_TRACE(c.name);
        const auto lines = linesOf(c.csv);
        // ASSERT_TRUE ends the whole test at the first refused sample, before *lines could
        // dereference an empty optional.
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.want);
    }
}

// Every text here must be refused: an empty text, a list with no line of titles, a list with
// titles of its own, a line of titles with nothing beneath it, and a file whose last quoted cell
// is never closed.
TEST(HeaderCsv, OtherFilesAreNotTakenForAnExport)
{
    const char* const files[] = {
        "",
        "Rossi;Mario;06 1234\r\nBianchi;Luca;02 1\r\n",
        // A list with a line of titles of its own keeps today's rule.
        "Cognome;Nome;Telefono\r\nRossi;Mario;06 1\r\n",
        "Nome,Cognome,Telefono casa,Telefono lavoro,Email,Compleanno,Indirizzo,Citta\r\n",
        "First Name,Last Name,E-mail Address,\"unterminated\r\n",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(linesOf(file).has_value());
    }
}

// SplitDisplayName takes the last whitespace-separated word as surname and the words before it as
// first name, trimmed at both ends. The tab before Bianchi separates like a space, while the inner
// space of "Anna Maria" is kept. A single word becomes the surname alone, and an empty name leaves
// both fields empty.
TEST(ContactCard, ADisplayNamesLastWordIsTheSurname)
{
    struct NameCase
    {
        const char* display;
        const char* surname;
        const char* firstName;
    };
    const NameCase cases[] = {
        {"Mario Rossi", "Rossi", "Mario"},
        {"  Anna Maria\tBianchi ", "Bianchi", "Anna Maria"},
        {"Verdi", "Verdi", ""},
        {"", "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.display);
        // A fresh card per case, so fields set by an earlier case cannot carry into this one's
        // checks.
        ContactCard card;
        SplitDisplayName(c.display, card);
        EXPECT_EQ(card.surname, c.surname);
        EXPECT_EQ(card.firstName, c.firstName);
    }
}

} // namespace
} // namespace telvox::test
