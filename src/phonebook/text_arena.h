// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace telvox {

// The node texts of one phone book, one after the other in large blocks:
// no heap block per text, and a book read from its file lies in memory in
// the order a search reads it. Append-only: a changed text is stored anew
// and the old bytes stay until the book goes, so a text handed out stays
// valid as long as the arena.
class TextArena
{
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // A lasting copy of text.
    std::string_view store(std::string_view text);

private:
    static constexpr size_t kBlockBytes = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    size_t m_left = 0;
};

} // namespace telvox
