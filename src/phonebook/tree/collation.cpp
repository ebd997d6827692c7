// SPDX-License-Identifier: MIT
#include "phonebook/tree/collation.h"

#include <QLocale>
#include <QString>

namespace telvox {

namespace {
QLocale collationLocale()
{
    QLocale locale = QLocale::system();
    // The C locale has no collation of its own: Qt would order by code point
    // (accented letters after "z") and its sort keys would keep case apart.
    // The neutral collation orders names the way people expect instead.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}
} // namespace

Collation& Collation::instance()
{
    // QCollator may be used from one thread at a time only: a sync that
    // files cards on a thread of its own gets a collator of its own.
    thread_local Collation collation;
    return collation;
}

Collation::Collation() : m_collator(collationLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

QCollatorSortKey Collation::key(std::string_view text) const
{
    return m_collator.sortKey(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int Collation::compareKeys(const QCollatorSortKey& a, const QCollatorSortKey& b)
{
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int Collation::compare(std::string_view a, std::string_view b) const
{
    return compareKeys(key(a), key(b));
}

} // namespace telvox
