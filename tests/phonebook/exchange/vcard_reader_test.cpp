// SPDX-License-Identifier: MIT
// vCard files as phones and mail programs write them, read into contact lines.
#include "phonebook/exchange/vcard_reader.h"
#include "phonebook/text/contact_line.h"
#include "phonebook/tree/phonebook.h"

#include "tree_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox::test {
namespace {

// Puts a carriage return before every line feed, so samples written with \n read as CRLF files.
// Text that already holds \r\n would gain a second \r, so only LF text belongs here, and a missing
// last line end stays missing.
std::string crlf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Collects every contact line the reader hands out and, when cards is given, stores the result's
// filed count there; the lines are returned whatever that count is.
std::vector<std::string> linesOf(std::string_view vcf, size_t* cards = nullptr)
{
    std::vector<std::string> lines;
    const size_t filed = ReadVCardContacts(vcf, [&lines](std::string_view line) { lines.emplace_back(line); }).filed;
    if (cards)
        *cards = filed;
    return lines;
}

struct Case
{
    const char* name;
    std::string vcf;
    std::vector<std::string> want;
};

// In the Android sample the base64 PHOTO continues on lines starting with a space, so "
// N:Finto;Nome;;;" is part of the photo and the name stays from N. A quoted-printable "=" at a
// line end joins the next line, and =0D=0A in the note becomes a space. In the iOS sample an item
// group's X-ABLabel names its number: a standard label such as _$!<Mobile>!$_ gives "cell.", and a
// custom one such as Nonna goes before the number. The prefix and middle name from N join the
// given names.
TEST(VCardReader, CardsAsRealProgramsWriteThem)
{
    const Case cases[] = {
        {"Android 2.1: quoted-printable UTF-8 with a soft break, bare types, a photo",
         crlf("BEGIN:VCARD\n"
              "VERSION:2.1\n"
              "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4E=69=63=63=6F=6C=C3=B2;Lucia;;;\n"
              "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Lucia Niccol=C3=B2\n"
              "TEL;CELL:333 1234567\n"
              "TEL;HOME;VOICE:06 1234567\n"
              "TEL;WORK;FAX:06 7654321\n"
              "EMAIL;HOME:lucia@example.it\n"
              "ADR;HOME:;;Via Roma 1;Roma;RM;00184;Italia\n"
              "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Riga uno=0D=0ARiga due che va =\n"
              "a capo, caff=C3=A8\n"
              "PHOTO;ENCODING=BASE64;JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUG\n"
              " CQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/2wBDAQMDAwQDBAgEBAgQCwkL\n"
              " N:Finto;Nome;;;\n"
              "\n"
              "END:VCARD\n"),
         {"Niccol\xC3\xB2;Lucia;cell. 333 1234567;casa 06 1234567;fax ufficio 06 7654321;lucia@example.it;"
          "Via Roma 1, 00184, Roma, RM, Italia;Riga uno Riga due che va a capo, caff\xC3\xA8"}},
        {"iOS 3.0: folded lines, item groups with their labels, escapes, organisation, birthday",
         crlf("BEGIN:VCARD\n"
              "VERSION:3.0\n"
              "PRODID:-//Apple Inc.//iPhone OS 17.0//EN\n"
              "N:Rossi;Mario;Giuseppe;Dott.;\n"
              "FN:Dott. Mario Giuseppe Rossi\n"
              "ORG:ACME S.p.A.;Vendite;\n"
              "TITLE:Direttore\n"
              "item1.EMAIL;type=INTERNET;type=pref:mario.rossi@example.com\n"
              "TEL;type=CELL;type=VOICE;type=pref:+39 333 123 4567\n"
              "item2.ADR;type=HOME;type=pref:;;Piazza del Popolo 1\\nScala B;Roma;;00187;Italia\n"
              "item2.X-ABLabel:_$!<Home>!$_\n"
              "item4.TEL:06 7777\n"
              "item4.X-ABLabel:Nonna\n"
              "item5.TEL;type=pref:06 8888\n"
              "item5.X-ABLabel:_$!<Mobile>!$_\n"
              "item3.URL;type=pref:https://www.example.com/una/pagina/molto/lunga/che/supera/la/\n"
              " riga\n"
              "NOTE:Prima riga\\nseconda\\, con virgola\\; e punto e virgola\n"
              "BDAY;value=date:1975-04-23\n"
              "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAASABIAAD/4QBYRXhpZgAATU0AKgAAAAgAAgESAAMAAAABAAE\n"
              " AAIdpAAQAAAABAAAAJgAAAAAAA6ABAAMAAAABAAEAAKACAAQAAAABAAAAZKADAAQAAAABAAAAZAAAAAD/\n"
              "END:VCARD\n"),
         {"Rossi;Dott. Mario Giuseppe;ACME S.p.A., Vendite, Direttore;mario.rossi@example.com;"
          "cell. +39 333 123 4567;Piazza del Popolo 1 Scala B, 00187, Roma, Italia;Nonna 06 7777;cell. 06 8888;"
          "https://www.example.com/una/pagina/molto/lunga/che/supera/la/riga;"
          "Prima riga seconda, con virgola, e punto e virgola;Compleanno: 23/04/1975"}},
        {"2.1 in 8-bit: ISO-8859-1 and Windows-1252 quoted-printable",
         "BEGIN:VCARD\r\nVERSION:2.1\r\n"
         "N;CHARSET=ISO-8859-1:Cort\xE9s;Jos\xE9\r\n"
         "TEL;PREF;WORK:02 1234\r\n"
         "NOTE;CHARSET=Windows-1252;QUOTED-PRINTABLE:Caff=E8 =80 5\r\n"
         "END:VCARD\r\n",
         {"Cort\xC3\xA9s;Jos\xC3\xA9;ufficio 02 1234;Caff\xC3\xA8 \xE2\x82\xAC 5"}},
        {"2.1: a backslash escapes only \";\", any other stays as written",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Verdi;Anna\r\n"
         "NOTE:Documenti in C:\\nuovo\\Nomi\\Verdi.doc\\, anche \\\\server\\; fine\r\n"
         "ADR;WORK:;;Via Po 3\\nB;Torino;;10123;\r\n"
         "END:VCARD\r\n",
         {"Verdi;Anna;Documenti in C:\\nuovo\\Nomi\\Verdi.doc\\, anche \\\\server, fine;"
          "Via Po 3\\nB, 10123, Torino"}},
        {"3.0 keeps its own escapes",
         "BEGIN:VCARD\nVERSION:3.0\nN:Verdi;Anna;;;\nNOTE:riga\\ndue\\, \\\\ e \\;\nEND:VCARD\n",
         {"Verdi;Anna;riga due, \\ e ,"}},
        {"an 8-bit card without a charset is read as Windows-1252",
         "BEGIN:VCARD\nVERSION:2.1\nN:Citt\xE0;Anna\nEND:VCARD\n",
         {"Citt\xC3\xA0;Anna"}},
        {"4.0: quoted type list, a tel: URI, no N (names from FN)",
         "BEGIN:VCARD\nVERSION:4.0\nFN:Anna Maria Bianchi\n"
         "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+39-347-1234567\n"
         "EMAIL;TYPE=work:anna@example.org\nEND:VCARD\n",
         {"Bianchi;Anna Maria;cell. +39-347-1234567;anna@example.org"}},
        {"item groups: a number without a label, a label before its number and given twice, a birthday's own "
         "label; a name folded at its end, one folded into another name",
         "BEGIN:VCARD\nVERSION:3.0\nN:Blu;Rita;;;\n"
         "item1.TEL;TYPE=CELL:333 1\n"
         "item2.X-ABLabel:Vecchio\nitem2.X-ABLabel:Ufficio Roma\nitem2.TEL;TYPE=WORK:06 2\n"
         "item3.BDAY:--0312\nitem3.X-ABLabel:Onomastico\n"
         "EMAIL\n :rita@example.it\n"
         "TEL\n X:06 9\n"
         "END:VCARD\n",
         {"Blu;Rita;cell. 333 1;Ufficio Roma 06 2;Onomastico 12/03;rita@example.it"}},
        {"3.0 given names as a list, a pager",
         "BEGIN:VCARD\nVERSION:3.0\nN:Verdi;Luca,Maria;;;\nTEL;TYPE=PAGER:0330 12\nEND:VCARD\n",
         {"Verdi;Luca Maria;cercapersone 0330 12"}},
        {"a firm: names from ORG, the title stays an information line",
         "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nORG:Idraulica Spa\nTITLE:Pronto intervento\nTEL:06 999\nEND:VCARD\n",
         {"Idraulica Spa;;Pronto intervento;06 999"}},
        {"a single name goes to the surname",
         "BEGIN:VCARD\nVERSION:3.0\nN:;Mamma;;;\nFN:Mamma\nTEL;TYPE=CELL:347 1\nEND:VCARD\n",
         {"Mamma;;cell. 347 1"}},
        {"an address the recogniser would miss is labelled, a fax already named keeps its text",
         "BEGIN:VCARD\nVERSION:3.0\nN:Neri;Bruno;;;\nADR;TYPE=WORK:;;Corso Francia 5;Torino;;10138;\n"
         "TEL;TYPE=fax:Fax 011 5\nEND:VCARD\n",
         {"Neri;Bruno;Indirizzo: Corso Francia 5, 10138, Torino;Fax 011 5"}},
        {"broken cards are dropped, the rest is read",
         "BEGIN:VCARD\nVERSION:3.0\nN:Verdi;Luca;;;\nTEL:011 111\n"
         "BEGIN:VCARD\nVERSION:3.0\nN:Neri;Sara;;;\nTEL:011 222\nEND:VCARD\n"
         "END:VCARD\n"
         "questa riga non e una propriet\xC3\xA0\n"
         "TEL:fuori da ogni scheda\n"
         "BEGIN:VCARD\nN:Bianchi;Ugo\nTEL:011 333\nEND:VCARD\n"
         "BEGIN:VCARD\nN:Gialli;Bruno\nTEL:011 444\n",
         {"Neri;Sara;011 222", "Bianchi;Ugo;011 333"}},
        {"several cards, lower-case keywords, LF line ends",
         "begin:vcard\nversion:3.0\nn:Alfa;Uno;;;\nend:vcard\nbegin:vcard\nversion:3.0\nn:Beta;Due;;;\nend:vcard",
         {"Alfa;Uno", "Beta;Due"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the sample, since one test runs them all.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(c.vcf), c.want);
    }
}

// Twenty-one numbers on one card come out as two lines with the same surname and given names: the
// first holds nineteen and the second the last two, 20 and 21. Fed back into a PhoneBook, the two
// lines merge into one contact holding all twenty-one numbers in order.
TEST(VCardReader, MoreThanNineteenLinesGoOnFurtherLinesOfTheSameNames)
{
    std::string vcf = "BEGIN:VCARD\nVERSION:3.0\nN:Rossi;Mario;;;\n";
    for (int i = 1; i <= 21; ++i)
        vcf += "TEL:" + std::to_string(i) + "\n";
    vcf += "END:VCARD\n";
    const std::vector<std::string> lines = linesOf(vcf);
    // ASSERT_EQ stops here when the count is off, so lines[1] is never read past the end.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Rossi;Mario;20;21");

    PhoneBook book;
    for (const std::string& line : lines)
        book.addContactLine(line);
    const std::vector<std::string> rows = DumpContacts(book);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "R|Rossi|Mario|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21");
}

TEST(VCardReader, TextsTheLineReaderWouldChangeArriveUnchanged)
{
    // A leading "?", an outer pair of quotes or brackets, a ";" and a line
    // break would otherwise be eaten or split by the contact line reader.
    const std::string vcf = "BEGIN:VCARD\nVERSION:3.0\n"
                            "N:?Strano;(Zio);;;\n"
                            "NOTE:\"tra virgolette\"\n"
                            "NOTE:(tra parentesi)\n"
                            "NOTE:'apici'\n"
                            "NOTE:a\\;b\\nc\n"
                            "END:VCARD\n";
    // Each line goes through addContactLine, so the dump shows what the contact line reader kept
    // of the texts the card reader wrote.
    PhoneBook book;
    for (const std::string& line : linesOf(vcf))
        book.addContactLine(line);
    EXPECT_EQ(DumpContacts(book),
              std::vector<std::string>{"?|?Strano|(Zio)|\"tra virgolette\"|(tra parentesi)|'apici'|a,b c"});
}

// LooksLikeVCard skips leading blank lines, including ones of spaces, and reads BEGIN:VCARD in any
// letter case without needing a line end. It rejects an empty text and one whose first non-blank
// line is something else.
TEST(VCardReader, RecognisesAVCardFileByItsFirstLine)
{
    EXPECT_TRUE(LooksLikeVCard("\r\n  \r\nBEGIN:VCARD\r\n"));
    EXPECT_TRUE(LooksLikeVCard("begin:vcard"));
    EXPECT_FALSE(LooksLikeVCard("Rossi;Mario\nBEGIN:VCARD\n"));
    EXPECT_FALSE(LooksLikeVCard(""));
}

} // namespace
} // namespace telvox::test
