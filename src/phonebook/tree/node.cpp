// SPDX-License-Identifier: MIT
#include "phonebook/tree/node.h"

#include <algorithm>
#include <bit>

namespace telvox {

namespace {

// The room a child array has for count children. It follows from the count
// alone, so a node keeps no capacity of its own: 3 and 5 links fill the
// smallest heap blocks, larger arrays double.
size_t linksCapacity(size_t count)
{
    if (count == 0)
        return 0;
    if (count <= 3)
        return 3;
    if (count <= 5)
        return 5;
    return std::bit_ceil(count);
}

} // namespace

void Node::insertChild(size_t at, Node* child)
{
    const size_t count = m_childCount;
    // A removal may leave more room than the count tells; only the room the
    // count tells is relied on.
    if (count == linksCapacity(count)) {
        auto* links = new ChildLink[linksCapacity(count + 1)];
        std::copy(m_links, m_links + at, links);
        std::copy(m_links + at, m_links + count, links + at + 1);
        delete[] m_links;
        m_links = links;
    } else {
        std::copy_backward(m_links + at, m_links + count, m_links + count + 1);
    }
    m_links[at] = child;
    ++m_childCount;
}

void Node::eraseChild(size_t at)
{
    std::copy(m_links + at + 1, m_links + m_childCount, m_links + at);
    --m_childCount;
}

} // namespace telvox
