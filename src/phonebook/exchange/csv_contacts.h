// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/exchange/contact_card.h"
#include "phonebook/text/line_source.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace telvox {

// Reads a CSV file whose first record is the header row of a contacts export
// (Google Contacts, Outlook, Thunderbird; English or Italian column names;
// separated by ",", ";" or tab; quoted fields as RFC 4180, with separators,
// doubled quotes and line breaks inside). Each further record becomes a
// contact: names from the name columns, one information line per telephone,
// e-mail, web page, postal address, company/title, note and birthday.
// A text longer than a line of the phone book file holds is shortened.
// Returns the number of records filed, or nothing when the first record is
// not a known header (the file is then a plain list of contact lines).
std::optional<ExchangeCounts> ReadHeaderCsvContacts(std::string_view text, const ContactLineSink& onLine);
// The same, one record at a time from lines; when the first line is not a
// known header, nothing has been taken from lines.
std::optional<ExchangeCounts> ReadHeaderCsvContacts(LineSource& lines, const ContactLineSink& onLine);

} // namespace telvox
