// SPDX-License-Identifier: MIT
#pragma once

#include "contact_card.h"

#include <cstddef>
#include <string_view>

namespace telvox {

// True when text (a file's content past any byte-order mark) is a vCard
// file: its first line that is not blank is BEGIN:VCARD.
bool LooksLikeVCard(std::string_view text);

// Reads every card of a vCard 2.1, 3.0 or 4.0 file and hands on the contact
// lines that file it (names from N, else FN, else ORG; one information line
// per TEL, EMAIL, URL, ADR, ORG/TITLE, NOTE and BDAY, in the card's order).
// A card broken by a missing END or a BEGIN inside it is dropped and the
// reading goes on. Returns the number of cards filed.
size_t ReadVCardContacts(std::string_view text, const ContactLineSink& onLine);

} // namespace telvox
