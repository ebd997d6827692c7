// SPDX-License-Identifier: MIT
#include "phonebook/tree/text_arena.h"

#include "phonebook/text/text.h"

#include <cstring>

namespace telvox {

std::string_view TextArena::store(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > m_left) {
        // A long text gets a block of its own, so the block being filled
        // keeps its room for the short ones that follow.
        if (text.size() > kBlockBytes / 8) {
            Block& own = m_blocks.emplace_back(Block{std::make_unique_for_overwrite<char[]>(text.size()), text.size()});
            std::memcpy(own.bytes.get(), text.data(), text.size());
            return {own.bytes.get(), text.size()};
        }
        m_blocks.emplace_back(Block{std::make_unique_for_overwrite<char[]>(kBlockBytes), 0});
        m_filling = m_blocks.size() - 1;
        m_next = m_blocks.back().bytes.get();
        m_left = kBlockBytes;
    }
    char* stored = m_next;
    std::memcpy(stored, text.data(), text.size());
    m_next += text.size();
    m_left -= text.size();
    m_blocks[m_filling].used += text.size();
    return {stored, text.size()};
}

bool TextArena::mayContain(const CaseBlindNeedle& needle) const
{
    for (const Block& block : m_blocks) {
        if (needle.foundIn(std::string_view(block.bytes.get(), block.used)))
            return true;
    }
    return false;
}

} // namespace telvox
