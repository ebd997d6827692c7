// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/file/contact_file_reader.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvox {

// One contact read from another program's file, before it becomes contact
// lines: the names and the information lines as they should stand in the tree.
struct ContactCard
{
    std::string surname;
    std::string firstName;
    std::vector<std::string> infoLines;
};

// The same, as views of texts kept elsewhere (a reader's own buffers), so
// that a reader hands a card on without a string of its own for each text.
struct ContactCardView
{
    std::string_view surname;
    std::string_view firstName;
    std::span<const std::string_view> infoLines;
};

using ContactLineSink = std::function<void(std::string_view line)>;

// What reading another program's file came to.
struct ExchangeCounts
{
    size_t filed = 0;       // contacts (cards, records) handed on
    bool shortened = false; // a text was longer than a line of the phone book file holds and was shortened
};

// The PRODID of the vCard files Telvox writes; a card that carries it is
// read back exactly as the book had it.
inline constexpr std::string_view kTelvoxProductId = "-//Vardolin//Telvox//IT";

// The longest contact line an import hands on: one that the phone book file
// can hold once saved (its line end and a "?" group marker included), so
// that the next load never cuts it.
inline constexpr size_t kMaxImportedLineBytes = kMaxLineBytes - 2;

// The most of one value or record an import keeps while it reads: more than
// a line of the phone book file holds even when written as quoted-printable
// (three bytes a character). What lies beyond is shortened away anyway.
inline constexpr size_t kMaxImportTextBytes = 4 * kMaxLineBytes;

// A text as one field of a contact line: line breaks, tabs and other control
// bytes become blanks, a ";" (which would end the field) becomes ",", and the
// ends are trimmed.
std::string ContactFieldText(std::string_view text);
// The same, appended to out (which text must not lie in).
void AppendContactFieldText(std::string& out, std::string_view text);

// Hands on the contact lines that file card with exactly its names and
// information lines: a field the reader would unquote gets one more pair of
// quotes, a surname beginning with "?" keeps it, and more than 19 information
// lines go on further lines of the same names. Blank information lines are
// left out; a card without names gives "?" names, as any line does. A line
// longer than kMaxImportedLineBytes has its longest texts shortened, on a
// character boundary, until it fits; the result says whether that happened.
bool EmitContactLines(const ContactCard& card, const ContactLineSink& onLine);

// EmitContactLines for card after card of one file. It keeps its room from
// card to card, and it copies a text only where the line needs it mended
// (ContactFieldText) or shortened: the line is written from the card's
// views, which need to stay valid only during emit().
class ContactLineEmitter
{
public:
    bool emit(const ContactCardView& card, const ContactLineSink& onLine);

private:
    std::vector<std::string> m_mended;     // texts ContactFieldText changed
    std::vector<std::string_view> m_infos; // the information lines of the card's lines
    std::string m_text;                    // the card's contact lines, each ended by a line feed
};

// The parts that are not blank, each trimmed, joined with sep.
std::string JoinNonBlank(const std::vector<std::string>& parts, std::string_view sep);

// The parts of a postal address, joined in the order street, postal code,
// town, region, country with ", " (blank parts left out). A text the address
// recogniser would not see as one gets the label "Indirizzo: " in front;
// with streetFormCounts, one in the street-and-postcode form does not
// either (IsStreetAddressText).
std::string AddressInfoLine(const std::vector<std::string>& parts, bool streetFormCounts = false);
// The parts joined as AddressInfoLine joins them, appended to out (which no
// part may lie in), without the label.
void AppendAddressParts(std::string& out, std::span<const std::string_view> parts);
// Text joined so, with the label AddressInfoLine gives it.
std::string LabelledAddress(std::string_view text, bool streetFormCounts = false);

// A telephone number with its Italian type label in front ("cell. 333 1",
// "fax ufficio 06 1"); the label is left out when the number already shows it.
std::string PhoneInfoLine(std::string_view label, std::string_view number);
// The same, appended to out (which neither label nor number may lie in).
void AppendPhoneInfoLine(std::string& out, std::string_view label, std::string_view number);

// The kinds of telephone number the vCard TYPE values name.
struct PhoneKinds
{
    bool fax = false;
    bool cell = false;
    bool pager = false;
    bool home = false;
    bool work = false;
};

// The Italian label an import gives a number of these kinds: "fax",
// "cell." or "cercapersone", then "casa" or "ufficio" ("fax ufficio").
std::string PhoneKindsLabel(const PhoneKinds& kinds);

// A display name ("Mario Rossi") as the card's names: its last word is the
// surname, the words before it the first name; a single word is the surname
// alone (the first name is left as it is).
void SplitDisplayName(std::string_view display, ContactCard& card);

// The same as views into display.
struct DisplayNameParts
{
    std::string_view surname;
    std::string_view firstName; // empty for a single word
};
DisplayNameParts SplitDisplayName(std::string_view display);

} // namespace telvox
