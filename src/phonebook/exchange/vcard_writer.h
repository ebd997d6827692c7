// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace telvox {

class Node;
class PhoneBook;

// The book as vCard 3.0 text, UTF-8, lines ending in CR LF: one card per
// first name with N and FN, then each information line as what the import
// would make it from: a telephone or fax number as TEL holding the number
// alone, with the types its label names (TYPE=cell, fax, home, work) and,
// where the types would not give it back, the label itself as the value's
// X-ABLabel in a group; a birthday line ("Compleanno: 12/03/1980") as BDAY;
// a postal address as ADR (its whole text as the street); EMAIL, URL; any
// other line as a NOTE; in the order of the tree. The cards carry Telvox's
// PRODID, so that its import gives back every line as it was. Long lines are
// folded at 75 bytes, never inside a UTF-8 character.
std::string VCardText(const PhoneBook& book);

// The card of one contact (a first-name node), as VCardText writes it.
std::string ContactVCardText(const Node& firstName);

} // namespace telvox
