// SPDX-License-Identifier: MIT
#include "phonebook/tree/child_index.h"

#include "phonebook/text/text.h"
#include "phonebook/tree/node.h"

#include <algorithm>
#include <bit>

namespace telvox {

// Sizes the table at twice the expected count, at least 16 and rounded up to a power of two, so
// the expected children fill at most half of it. For example, expected 20 gives max(16, 40) = 40,
// which bit_ceil raises to 64 slots.
ChildIndex::ChildIndex(size_t expected)
{
    m_slots.resize(std::bit_ceil(std::max<size_t>(16, expected * 2)));
}

uint32_t ChildIndex::hashOf(std::string_view text)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a over the a-z folded bytes
    for (char c : text) {
        hash ^= static_cast<unsigned char>(AsciiUpper(c));
        hash *= 1099511628211ull;
    }
    // XORing the high half into the low half keeps the high bits' influence in the low bits that
    // the slot mask uses.
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// The slot holding text, or the empty slot where it belongs.
size_t ChildIndex::slotOf(std::string_view text, uint32_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    // Linear probing always stops, because add keeps the table at most half full. The stored hash
    // is compared first, so most unequal texts are never compared.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.node == nullptr || (slot.hash == hash && EqualIgnoringAsciiCase(slot.node->text(), text)))
            return i;
    }
}

void ChildIndex::add(Node* child)
{
    // Checks before knowing whether the text is new. With 16 slots and 8 used, 9 * 2 = 18 > 16
    // doubles the table to 32.
    if ((m_used + 1) * 2 > m_slots.size())
        grow();
    const uint32_t hash = hashOf(child->text());
    Slot& slot = m_slots[slotOf(child->text(), hash)];
    // An equal text keeps the first child in the slot and only sets the flag. m_used does not
    // change.
    if (slot.node != nullptr) {
        slot.several = true;
        return;
    }
    slot.node = child;
    slot.hash = hash;
    ++m_used;
}

ChildIndex::Match ChildIndex::find(std::string_view text, Node*& one) const
{
    const Slot& slot = m_slots[slotOf(text, hashOf(text))];
    if (slot.node == nullptr)
        return Match::None;
    // The slot holds only the first child, so the caller must tell the duplicates apart.
    if (slot.several)
        return Match::Several;
    one = slot.node;
    return Match::One;
}

void ChildIndex::grow()
{
    // The doubled vector is swapped in, so old keeps the former slots. Their texts are already
    // distinct, so each one only needs a free slot, and its several flag moves with it.
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.node == nullptr)
            continue;
        size_t i = slot.hash & mask; // the texts are not read again
        while (m_slots[i].node != nullptr)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

} // namespace telvox
