// SPDX-License-Identifier: MIT
#pragma once

#include "dialer/dialing_rules.h"

#include <QString>

#include <string>

namespace telvox {

class PhoneBook;

// The key two ways of writing one number share: its digits, with an
// international number of the own country written nationally ("+39 06 12",
// "0039 06 12" and "06-12" give "0612"); empty without a digit.
std::string NumberKey(const QString& number, const DialingRules& rules);

// The contacts (surname and first name) with an information line holding
// `number`, in the book's order, joined by " / "; empty when nobody has it.
// One pass over the book, for a single number.
QString OwnersOfNumber(const PhoneBook& book, const QString& number, const DialingRules& rules);

} // namespace telvox
