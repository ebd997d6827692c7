// SPDX-License-Identifier: MIT
#include "phonebook/text/contact_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox {
namespace {

// Tests the classifiers that decide what an information text is (phone number, fax, e-mail
// address, web link, postal address) and the picture index chosen for a line or a name.
// CleanDirectNumber and CleanTapiNumber reduce a text to the characters to dial, and IsPhoneText
// holds exactly where CleanDirectNumber leaves something. IsEmailText both tests its argument and
// rewrites it into a normal form, so the e-mail tests also check the text afterwards.
// InfoImageIndex and NameImageIndex take the first rule that holds; the cases fix which rule wins
// when several could, such as fax before street and an e-mail address holding a digit.
struct TextCase
{
    const char* name;
    std::string input;
    std::string want;
};

// Only digits and commas survive. Up to four pause commas are kept, and a fifth refuses the whole
// number. "+1 (2) 3,,4" gives "123,,4", and "1,2,3,4,5,6", with five commas, gives "".
TEST(CleanDirectNumber, KeepsDigitsAndUpToFourPauseCommas)
{
    const std::vector<TextCase> cases = {
        {"punctuation dropped", "+1 (2) 3,,4", "123,,4"},
        {"four commas kept", "1,2,3,4,5", "1,2,3,4,5"},
        {"five commas refused", "1,2,3,4,5,6", ""},
        {"no digit", "Casa", ""},
        {"commas only", ",,,", ""},
        {"empty", "", ""},
        {"utf-8 letters dropped", "Cellulare Élodie 333 1", "3331"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CleanDirectNumber(c.input), c.want);
        // The same table checks IsPhoneText: it holds exactly when the cleaned number is not
        // empty.
        EXPECT_EQ(IsPhoneText(c.input), !c.want.empty());
    }
}

// All commas are dropped and there is no comma limit: ",,,,,,,7" holds seven and still gives "7".
TEST(CleanTapiNumber, KeepsDigitsOnly)
{
    const std::vector<TextCase> cases = {
        {"commas dropped", "12,,,3", "123"},
        {"many commas, one digit", ",,,,,,,7", "7"},
        {"no digit", "Casa", ""},
        {"groups", "+39 06 1234", "39061234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CleanTapiNumber(c.input), c.want);
    }
}

TEST(IsPhoneText, AnyDigitWithFewCommas)
{
    // Any digit makes a phone text, even in a date. "1,,,,,2" fails on its five commas, as in
    // CleanDirectNumber.
    EXPECT_TRUE(IsPhoneText("Nato il 12/03"));
    EXPECT_FALSE(IsPhoneText("1,,,,,2"));
}

TEST(IsFaxText, NeedsNumberAndMarkerInAnyCase)
{
    // The marker counts in any case and inside a word such as "telefax", but only when the text
    // also holds a number.
    EXPECT_TRUE(IsFaxText("Fax 555"));
    EXPECT_TRUE(IsFaxText("telefax 555"));
    EXPECT_FALSE(IsFaxText("FAX ufficio"));
    EXPECT_FALSE(IsFaxText("Tel 555"));
}

struct EmailCase
{
    const char* name;
    std::string input;
    bool accepted;
    std::string want; // the text afterwards
};

// IsEmailText may rewrite the string it is given. An accepted text must match want, and a refused
// one must be left exactly as it came in.
void checkEmail(const std::vector<EmailCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.input;
        EXPECT_EQ(IsEmailText(text), c.accepted);
        EXPECT_EQ(text, c.accepted ? c.want : c.input);
    }
}

TEST(IsEmailText, NormalFormAndRefusals)
{
    // Blanks are removed and letters lowered, but a tab refuses the text. The mailbox must start
    // with a letter, and +, ; or a non-ASCII letter refuse it. A comma-separated list is accepted
    // with its blanks removed.
    checkEmail({
        {"plain", "user@example.com", true, "user@example.com"},
        {"lower-cased, spaces removed", "  Mario.Rossi @ Example.COM ", true, "mario.rossi@example.com"},
        {"bracketed", "<User@Example.com>", true, "<user@example.com>"},
        {"list with comma", "user@example.com, user@example.com", true, "user@example.com,user@example.com"},
        {"tab inside is not removed", "user\t@example.com", false, ""},
        {"starts with digit", "1user@example.com", false, ""},
        {"starts with full stop", ".user@example.com", false, ""},
        {"bracket never closed", "<user@example.com", false, ""},
        {"no at sign", "ab cd.ef", false, ""},
        {"semicolon", "user@example.com;", false, ""},
        {"plus sign", "user+tag@example.com", false, ""},
        {"accented letter", "andré@example.com", false, ""},
        {"empty", "", false, ""},
    });
}

TEST(IsEmailText, DisplayName)
{
    // A display name counts only when its quote is the first byte. It keeps its case and its
    // blanks before the closing quote, loses those after the opening one, and is followed by one
    // blank. If the quote never closes, it is dropped and the rest is read as a plain address.
    checkEmail({
        {"name and bracketed address", "\"Mario Rossi\" <Mario@Example.COM>", true,
         "\"Mario Rossi\" <mario@example.com>"},
        {"name and bare address", "\"Mario Rossi\" Mario@Example.COM", true, "\"Mario Rossi\" mario@example.com"},
        {"blanks after opening quote dropped, before closing kept", "\"  Mario \"a@b.it", true, "\"Mario \" a@b.it"},
        {"utf-8 name kept as typed", "\"Élodie Müller\" <Elodie@X.it>", true, "\"Élodie Müller\" <elodie@x.it>"},
        {"quote never closed", "\"Mario@Example.com", true, "mario@example.com"},
        {"closing quote is the last byte", "\"a@b.it\"", false, ""},
        {"quote after a space", " \"Mario\" a@b.it", false, ""},
        {"name with label", "\"Mario\" e-mail: a@b.it", true, "\"Mario\" a@b.it"},
    });
}

// The display name is cut out of the text as typed, without copies: empty
// or blank names, and quotes that leave no address.
TEST(IsEmailText, DisplayNameEdges)
{
    // A blank name is emptied to "" and still accepted. A second quote, or nothing after the name,
    // refuses the text.
    checkEmail({
        {"empty name", "\"\"a@b.it", true, "\"\" a@b.it"},
        {"blank name", "\"  \" A@B.it", true, "\"\" a@b.it"},
        {"nothing after the name", "\"Mario\"  ", false, ""},
        {"address quoted too", "\"Mario\" \"a@b.it\"", false, ""},
        {"quote inside the name", "\"Ma\"rio\" a@b.it", false, ""},
        {"name, label and capitals", "\"Mario\" E-Mail : A@B.it", true, "\"Mario\" a@b.it"},
    });
}

// A label is removed where it stands apart from the address; letters of a
// label inside the address stay, so the stored address never changes.
TEST(IsEmailText, LabelVersusAddress)
{
    checkEmail({
        {"E-Mail: before", "E-Mail: user@example.com", true, "user@example.com"},
        {"email before", "email user@example.com", true, "user@example.com"},
        {"mailto:", "mailto:user@example.com", true, "user@example.com"},
        {"email: without blank", "Email:a@b.it", true, "a@b.it"},
        {"space before colon", "Email : a@b.it", true, "a@b.it"},
        {"tab after label", "email\ta@b.it", true, "a@b.it"},
        {"email after", "a@b.it email", true, "a@b.it"},
        {"e-mail after", "a@b.it E-mail", true, "a@b.it"},
        {"label letters start the mailbox", "emailuser@x.it", true, "emailuser@x.it"},
        {"label letters inside the mailbox", "myemail@x.it", true, "myemail@x.it"},
        {"label letters in the domain", "info@email.it", true, "info@email.it"},
        {"label apart, address holds the letters", "email: myemail@x.it", true, "myemail@x.it"},
        {"label after, address holds the letters", "myemail@x.it email", true, "myemail@x.it"},
        {"mailto without colon is no label", "mailto a@b.it", true, "mailtoa@b.it"},
        {"utf-8 label is no label", "émail a@b.it", false, ""},
    });
}

TEST(IsWebText, LinkMarkerAnywhere)
{
    EXPECT_TRUE(IsWebText("Sito: HTTP://abc"));
    EXPECT_TRUE(IsWebText("file:c:\\doc"));
    EXPECT_TRUE(IsWebText("  mailto:a@b.it"));
    EXPECT_FALSE(IsWebText("www.example.com"));
}

TEST(IsAddressText, KeywordAsSubstring)
{
    // Keywords match as substrings, so "Silvia" counts through its "via". A two-letter province in
    // parentheses counts too, but a bare town name does not.
    EXPECT_TRUE(IsAddressText("Silvia"));
    EXPECT_TRUE(IsAddressText("Roma (RM)"));
    EXPECT_TRUE(IsAddressText("Località Prato"));
    EXPECT_FALSE(IsAddressText("Roma"));
}

struct ImageCase
{
    const char* name;
    std::string input;
    int want;
};

TEST(InfoImageIndex, FirstRuleThatHolds)
{
    // An e-mail address holding a digit takes ImgPhoneEmail rather than ImgEmail.
    const std::vector<ImageCase> cases = {
        {"link", "http://abc", ImgLink},
        {"e-mail with digit", "user1@example.com", ImgPhoneEmail},
        {"e-mail", "user@example.com", ImgEmail},
        {"mailto is an e-mail, not a link", "mailto:user@example.com", ImgEmail},
        {"fax", "Fax 555", ImgFax},
        {"street", "Via Roma 12", ImgAddress},
        {"fax before street", "Fax, via Roma 3", ImgFax},
        {"number", "555 12", ImgPhone},
        {"note", "compleanno", ImgOther},
        {"utf-8 note", "caffè", ImgOther},
        {"empty", "", ImgOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InfoImageIndex(c.input), c.want);
    }
}

TEST(NameImageIndex, TitleThenInformation)
{
    // A title word comes first. Other names fall through to the information rules, so a keyword or
    // a digit gives their pictures, and only what is left gets ImgPerson.
    const std::vector<ImageCase> cases = {
        {"title", "Prof. Mario", ImgTitle},
        {"title in capitals", "  DOTT. LUCA", ImgTitle},
        {"person", "Mario", ImgPerson},
        {"utf-8 person", "Élodie", ImgPerson},
        {"holds an address keyword", "Silvia", ImgAddress},
        {"holds a digit", "Mario 2", ImgPhone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameImageIndex(c.input), c.want);
    }
}

// The rules read the text in one pass: keywords cut short by the end of the
// text, written in mixed case, after non-ASCII bytes or next to an at sign
// that makes no e-mail address.
TEST(InfoImageIndex, KeywordsAtTheEdges)
{
    // A keyword cut off by the end of the text does not match: "06 fa" stays a phone. An unclosed
    // province is no address. With five commas the text is no phone text, so the fax marker lacks
    // its number and the line falls to ImgOther.
    const std::vector<ImageCase> cases = {
        {"fax marker last", "Tel 06 FAX", ImgFax},
        {"fax marker cut short", "06 fa", ImgPhone},
        {"street keyword cut short", "06 vi", ImgPhone},
        {"street keyword in mixed case", "viA Roma", ImgAddress},
        {"province never closed", "Roma (Rm", ImgOther},
        {"province in mixed case", "Roma (rM)", ImgAddress},
        {"link marker in mixed case", "HtTpS://x", ImgLink},
        {"keyword after utf-8", "caffè via", ImgAddress},
        {"at sign of no address", "Via Roma 1 (@casa)", ImgAddress},
        {"blanks around an at sign", "Casa @ via Roma 1", ImgPhoneEmail},
        {"address keyword inside an e-mail address", "a@b.it via", ImgEmail},
        {"link word without its marker", "http a@b.it", ImgEmail},
        {"digit in an e-mail address after its label", "mailto:a1@b.it", ImgPhoneEmail},
        {"link marker in the display name", "\"http://x\" a@b.it", ImgLink},
        {"four commas and a fax marker", "1,2,3,4,5 fax", ImgFax},
        {"five commas and a fax marker", "1,,,,,2 fax", ImgOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InfoImageIndex(c.input), c.want);
    }
}

TEST(NameImageIndex, TitlesAtTheEdgesAndAddresses)
{
    // "Ing" without its full stop is no title, but "Dottore" is. An address used as a name is
    // trimmed and read in any case.
    const std::vector<ImageCase> cases = {
        {"title without its full stop", "Ing", ImgPerson},
        {"title last", "Mario Dr.", ImgTitle},
        {"longer title word", "Dottore Mario", ImgTitle},
        {"e-mail address, blanks and capitals", "  Mario@X.it ", ImgEmail},
        {"e-mail address with a digit", "Mario1@x.it", ImgPhoneEmail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameImageIndex(c.input), c.want);
    }
}

} // namespace
} // namespace telvox
