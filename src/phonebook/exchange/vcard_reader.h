// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/exchange/contact_card.h"
#include "phonebook/text/line_source.h"

#include <cstddef>
#include <string_view>

namespace telvox {

// True when text (a file's content past any byte-order mark) is a vCard
// file: its first line that is not blank is BEGIN:VCARD.
bool LooksLikeVCard(std::string_view text);
// The same for the lines of a file; blank lines before the first are taken.
bool LooksLikeVCard(LineSource& lines);

// Reads every card of a vCard 2.1, 3.0 or 4.0 file and hands on the contact
// lines that file it (names from N, else FN, else ORG; one information line
// per TEL, EMAIL, URL, ADR, ORG/TITLE, NOTE and BDAY, in the card's order).
// A card broken by a missing END or a BEGIN inside it is dropped and the
// reading goes on. vCard 2.1 values keep their backslashes except before
// ";". A value longer than a line of the phone book file holds is shortened.
// A card written by Telvox (kTelvoxProductId) gives back the lines of the
// book it was written from. Returns the number of cards filed.
ExchangeCounts ReadVCardContacts(std::string_view text, const ContactLineSink& onLine);
// The same, one card at a time from lines.
ExchangeCounts ReadVCardContacts(LineSource& lines, const ContactLineSink& onLine);

} // namespace telvox
