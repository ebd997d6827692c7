// SPDX-License-Identifier: MIT
#include "text_arena.h"

#include <cstring>

namespace telvox {

std::string_view TextArena::store(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > m_left) {
        // A long text gets a block of its own, so the current block keeps
        // its room for the short ones that follow.
        if (text.size() > kBlockBytes / 8) {
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
            std::memcpy(m_blocks.back().get(), text.data(), text.size());
            return {m_blocks.back().get(), text.size()};
        }
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
        m_next = m_blocks.back().get();
        m_left = kBlockBytes;
    }
    char* stored = m_next;
    std::memcpy(stored, text.data(), text.size());
    m_next += text.size();
    m_left -= text.size();
    return {stored, text.size()};
}

} // namespace telvox
