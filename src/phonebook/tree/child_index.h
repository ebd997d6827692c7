// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace telvox {

class Node;

// The children of one large parent by their text, a-z folded, in one open
// addressed table (no heap block per child, dropped in one go). It reads
// the children's own texts, so any change of a text must drop the index.
class ChildIndex
{
public:
    explicit ChildIndex(size_t expected = 0);

    void add(Node* child);

    enum class Match { None, One, Several };
    // How many children have text; `one` is set to the child when just one
    // has. Several are told apart by the caller.
    Match find(std::string_view text, Node*& one) const;

private:
    struct Slot
    {
        Node* node = nullptr;
        uint32_t hash = 0;
        bool several = false;
    };

    static uint32_t hashOf(std::string_view text);
    size_t slotOf(std::string_view text, uint32_t hash) const;
    void grow();

    // A power of two in size (below 2^32), at most half full.
    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

} // namespace telvox
