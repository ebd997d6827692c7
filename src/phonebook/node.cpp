// SPDX-License-Identifier: MIT
#include "node.h"

#include <algorithm>

namespace telvox {

// The capacity only grows. A fresh array of count links replaces the old one, and the existing
// links are copied across.
void ChildList::reserve(size_t count)
{
    if (count <= m_capacity)
        return;
    auto links = std::make_unique<ChildLink[]>(count);
    std::copy(begin(), end(), links.get());
    m_links = std::move(links);
    m_capacity = static_cast<uint32_t>(count);
}

void ChildList::insert(size_t at, Node* child)
{
    // When the list is full its capacity doubles, starting from 1: 0, 1, 2, 4 and so on.
    if (m_size == m_capacity)
        reserve(std::max<size_t>(1, size_t{m_capacity} * 2));
    // Links from at onward move one place right; at must not exceed the size.
    std::copy_backward(m_links.get() + at, m_links.get() + m_size, m_links.get() + m_size + 1);
    m_links[at] = child;
    ++m_size;
}

void ChildList::erase(size_t at)
{
    // The child is only unlinked, not freed. at must be below the size.
    std::copy(m_links.get() + at + 1, m_links.get() + m_size, m_links.get() + at);
    --m_size;
}

} // namespace telvox
