// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace telvox {

// How a number written in the international form ("+44 20 …") and an
// outside line behind a switchboard are dialled through the modem.
struct DialingRules
{
    QString internationalAccess = QStringLiteral("00"); // dialled in place of "+"
    QString countryCode = QStringLiteral("39");         // "+" and this: a national number
    QString trunkPrefix;                                // put in front of a national number ("0" in the UK)
    QString outsideLine;                                // e.g. "0," behind a switchboard
    int longestExtension = 4;                           // numbers this short are internal

    bool operator==(const DialingRules&) const = default;
};

// Bounds of the longest internal extension, in digits.
inline constexpr int kMaxExtensionDigits = 15;

// Whether a setting holds only what it may: digits for the three prefixes,
// digits and pauses (",") for the outside line. Empty is allowed for all
// but the international access and country codes.
bool IsValidInternationalAccess(const QString& text);
bool IsValidCountryCode(const QString& text);
bool IsValidTrunkPrefix(const QString& text);
bool IsValidOutsideLine(const QString& text);

// The rules with every value that is not valid (hand-edited settings)
// replaced by its default.
DialingRules Sanitised(const DialingRules& rules);

// A typed number as the modem dials it: shown is what the number field shows
// afterwards, dialled what goes after the dial command. Both are empty when
// there is nothing to dial.
struct ModemNumber
{
    QString shown;
    QString dialled;
};

// Cleans a typed number for the modem (digits and pauses, as
// CleanDirectNumber) and applies the rules: a number whose first non-blank
// character is "+" is international; with the own country code after the
// "+" it is dialled nationally (trunk prefix + the rest), otherwise through
// the international access code. A number longer than the longest extension
// gets the outside-line prefix in front; the field shows the number without
// it, so that calling the shown number again does not add it twice.
ModemNumber PlanModemNumber(const QString& typed, const DialingRules& rules);

// A typed number for the desktop's tel: handler: its digits, with the "+" of
// an international number kept in front; empty without a digit.
QString PlanTelNumber(const QString& typed);

} // namespace telvox
