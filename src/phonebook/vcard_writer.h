// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace telvox {

class PhoneBook;

// The book as vCard 3.0 text, UTF-8, lines ending in CR LF: one card per
// first name with N and FN, a TEL for each information line recognised as a
// telephone number (TYPE=fax for a fax number), EMAIL, URL, ADR for postal
// addresses (the whole text as the street) and every other line as a NOTE,
// in the order of the tree. Long lines are folded at 75 bytes, never inside
// a UTF-8 character.
std::string VCardText(const PhoneBook& book);

} // namespace telvox
