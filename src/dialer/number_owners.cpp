// SPDX-License-Identifier: MIT
#include "number_owners.h"

#include "contact_text.h"
#include "node.h"
#include "phonebook.h"

#include <QStringList>

namespace telvox {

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

NumberOwners::NumberOwners(const PhoneBook& book, const DialingRules& rules) : m_rules(rules)
{
    for (const auto& group : book.root()->children()) {
        for (const auto& surname : group->children()) {
            for (const auto& firstName : surname->children()) {
                QString owner = QString::fromUtf8(surname->text().data(), qsizetype(surname->text().size()));
                if (!firstName->text().empty())
                    owner += ' ' + QString::fromUtf8(firstName->text().data(), qsizetype(firstName->text().size()));
                for (const auto& info : firstName->children()) {
                    if (!IsPhoneText(info->text()))
                        continue;
                    const std::string key =
                        NumberKey(QString::fromUtf8(info->text().data(), qsizetype(info->text().size())), rules);
                    if (key.empty())
                        continue;
                    QString& owners = m_owners[key];
                    if (owners.isEmpty())
                        owners = owner;
                    else if (!owners.split(QStringLiteral(" / ")).contains(owner))
                        owners += QStringLiteral(" / ") + owner;
                }
            }
        }
    }
}

QString NumberOwners::of(const QString& number) const
{
    const auto found = m_owners.find(NumberKey(number, m_rules));
    return found == m_owners.end() ? QString() : found->second;
}

} // namespace telvox
