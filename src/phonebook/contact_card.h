// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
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

using ContactLineSink = std::function<void(std::string_view line)>;

// A text as one field of a contact line: line breaks, tabs and other control
// bytes become blanks, a ";" (which would end the field) becomes ",", and the
// ends are trimmed.
std::string ContactFieldText(std::string_view text);

// Hands on the contact lines that file card with exactly its names and
// information lines: a field the reader would unquote gets one more pair of
// quotes, a surname beginning with "?" keeps it, and more than 19 information
// lines go on further lines of the same names. Blank information lines are
// left out; a card without names gives "?" names, as any line does.
void EmitContactLines(const ContactCard& card, const ContactLineSink& onLine);

// The parts that are not blank, each trimmed, joined with sep.
std::string JoinNonBlank(const std::vector<std::string>& parts, std::string_view sep);

// The parts of a postal address, joined in the order street, postal code,
// town, region, country with ", " (blank parts left out). A text the address
// recogniser would not see as one gets the label "Indirizzo: " in front.
std::string AddressInfoLine(const std::vector<std::string>& parts);

// A telephone number with its Italian type label in front ("cell. 333 1",
// "fax ufficio 06 1"); the label is left out when the number already shows it.
std::string PhoneInfoLine(std::string_view label, std::string_view number);

} // namespace telvox
