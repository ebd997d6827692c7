// SPDX-License-Identifier: MIT
#include "dialer/number_owners.h"

#include "phonebook/text/contact_text.h"
#include "phonebook/tree/node.h"
#include "phonebook/tree/phonebook.h"

#include <QStringList>

namespace telvox {

// With the default rules, "0039 06 12" has no "+", but its digits "00390612" start with the access
// code "00", so they become "390612" and are international; the country code "39" then gives the
// trunk prefix plus "0612". "+44 20" gives "+4420".
std::string NumberKey(const QString& number, const DialingRules& rules)
{
    const std::string text = number.toStdString();
    std::string digits = CleanTapiNumber(text);
    if (digits.empty())
        return {};
    // "+" before the first digit marks an international number, also after
    // a label ("Cell. +39 …").
    const size_t first = text.find_first_of("+0123456789");
    const std::string access = rules.internationalAccess.toStdString();
    bool international = first != std::string::npos && text[first] == '+';
    // The digits must be longer than the access code, so a bare "00" stays a national number and
    // is not emptied.
    if (!international && !access.empty() && digits.size() > access.size() && digits.rfind(access, 0) == 0) {
        digits.erase(0, access.size());
        international = true;
    }
    const std::string country = rules.countryCode.toStdString();
    if (international) {
        if (!country.empty() && digits.rfind(country, 0) == 0)
            return rules.trunkPrefix.toStdString() + digits.substr(country.size());
        return "+" + digits;
    }
    return digits;
}

namespace {

// Calls `found(owner, key)` for each telephone line of the book.
template <typename Found> void forEachNumber(const PhoneBook& book, const DialingRules& rules, Found found)
{
    // Node text is UTF-8 bytes given as data and size, turned into a QString for the owner name
    // and the key.
    const auto text = [](const Node& node) {
        return QString::fromUtf8(node.text().data(), qsizetype(node.text().size()));
    };
    // The tree is read four levels deep: group, surname, first name, then the contact's
    // information lines.
    for (const auto& group : book.root()->children()) {
        for (const auto& surname : group->children()) {
            for (const auto& firstName : surname->children()) {
                // The owner is the surname, with the first name after a space when there is one.
                QString owner = text(*surname.get());
                if (!firstName->text().empty())
                    owner += ' ' + text(*firstName.get());
                for (const auto& info : firstName->children()) {
                    // Only lines that IsPhoneText accepts count as numbers; lines without a digit
                    // give an empty key and are skipped.
                    if (!IsPhoneText(info->text()))
                        continue;
                    if (const std::string key = NumberKey(text(*info.get()), rules); !key.empty())
                        found(owner, key);
                }
            }
        }
    }
}

// Compares whole names between the " / " separators, so a contact holding the number on two lines
// is listed once.
void addOwner(QString& owners, const QString& owner)
{
    if (owners.isEmpty())
        owners = owner;
    else if (!owners.split(QStringLiteral(" / ")).contains(owner))
        owners += QStringLiteral(" / ") + owner;
}

} // namespace

QString OwnersOfNumber(const PhoneBook& book, const QString& number, const DialingRules& rules)
{
    const std::string wanted = NumberKey(number, rules);
    QString owners;
    // A number without a digit matches nothing, so the book is not walked.
    if (wanted.empty())
        return owners;
    forEachNumber(book, rules, [&](const QString& owner, const std::string& key) {
        if (key == wanted)
            addOwner(owners, owner);
    });
    return owners;
}

} // namespace telvox
