// SPDX-License-Identifier: MIT
#include "dialer/dialing_rules.h"

#include "phonebook/text/contact_text.h"
#include "phonebook/text/text.h"

#include <algorithm>

namespace telvox {

namespace {

// Returns true for empty text, since std::all_of holds on an empty range, so callers that need a
// value check emptiness themselves.
bool allOf(const QString& text, bool allowComma)
{
    return std::all_of(text.begin(), text.end(), [allowComma](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (allowComma && c == QLatin1Char(','));
    });
}

// Prefixes stay short: a longer one is a typing mistake, not a code.
constexpr qsizetype kMaxPrefixLength = 8;

// Looks at the typed text, not the cleaned number, because cleaning keeps only digits and pauses
// and so drops the "+".
bool isInternational(std::string_view typed)
{
    const std::string_view trimmed = TrimmedView(typed);
    return !trimmed.empty() && trimmed.front() == '+';
}

// Counts every character but the pause ",", which after cleaning means the digits: "0,123" counts
// 4.
qsizetype digitCount(const QString& number)
{
    return std::count_if(number.begin(), number.end(), [](QChar c) { return c != QLatin1Char(','); });
}

} // namespace

bool IsValidInternationalAccess(const QString& text)
{
    return !text.isEmpty() && text.size() <= kMaxPrefixLength && allOf(text, false);
}

bool IsValidCountryCode(const QString& text)
{
    return !text.isEmpty() && text.size() <= 3 && allOf(text, false);
}

bool IsValidTrunkPrefix(const QString& text)
{
    return text.size() <= kMaxPrefixLength && allOf(text, false);
}

bool IsValidOutsideLine(const QString& text)
{
    return text.size() <= kMaxPrefixLength && allOf(text, true);
}

// Each field is checked on its own: only the invalid ones fall back to the default-constructed
// value, and a longestExtension outside 0 to kMaxExtensionDigits does too.
DialingRules Sanitised(const DialingRules& rules)
{
    const DialingRules defaults;
    DialingRules result = rules;
    if (!IsValidInternationalAccess(rules.internationalAccess))
        result.internationalAccess = defaults.internationalAccess;
    if (!IsValidCountryCode(rules.countryCode))
        result.countryCode = defaults.countryCode;
    if (!IsValidTrunkPrefix(rules.trunkPrefix))
        result.trunkPrefix = defaults.trunkPrefix;
    if (!IsValidOutsideLine(rules.outsideLine))
        result.outsideLine = defaults.outsideLine;
    if (rules.longestExtension < 0 || rules.longestExtension > kMaxExtensionDigits)
        result.longestExtension = defaults.longestExtension;
    return result;
}

// With the default rules and outside line "0,": "+39 06 1234" cleans to "39061234", loses the
// country code to "061234", and has 6 digits, more than 4, so it shows "061234" and dials
// "0,061234"; "+44 20 1234" becomes "0044201234".
ModemNumber PlanModemNumber(const QString& typed, const DialingRules& rules)
{
    const std::string text = typed.toStdString();
    QString number = QString::fromStdString(CleanDirectNumber(text));
    if (number.isEmpty())
        return {};

    if (isInternational(text)) {
        if (number.startsWith(rules.countryCode)) {
            const QString national = number.mid(rules.countryCode.size());
            // "+39" alone names no subscriber.
            if (digitCount(national) == 0)
                return {};
            number = rules.trunkPrefix + national;
        } else {
            number = rules.internationalAccess + number;
        }
    }

    // Both start as the same number; only the dialled one may get the outside line, so the field
    // never shows it.
    ModemNumber planned{number, number};
    if (digitCount(number) > rules.longestExtension)
        planned.dialled = rules.outsideLine + number;
    return planned;
}

// The cleaned digits carry no "+", so it is put back for an international number: "+39 06-12"
// gives "+390612".
QString PlanTelNumber(const QString& typed)
{
    const std::string text = typed.toStdString();
    const std::string digits = CleanTapiNumber(text);
    if (digits.empty())
        return {};
    return QString::fromStdString(isInternational(text) ? "+" + digits : digits);
}

} // namespace telvox
