// SPDX-License-Identifier: MIT
#pragma once

#include <QCollator>

#include <string_view>

namespace telvox {

// The sibling order of the phone book: the user's locale, case ignored.
// Every comparison goes through sort keys, so sorting many nodes at once and
// placing one node by binary search always agree.
class Collation
{
public:
    // The calling thread's collation.
    static Collation& instance();

    QCollatorSortKey key(std::string_view text) const;
    // -1, 0 or +1.
    int compare(std::string_view a, std::string_view b) const;
    static int compareKeys(const QCollatorSortKey& a, const QCollatorSortKey& b);

private:
    Collation();
    QCollator m_collator;
};

} // namespace telvox
