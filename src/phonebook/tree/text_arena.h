// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace telvox {

class CaseBlindNeedle;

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

    // False when no text ever stored contains needle; true when one may (a
    // hit may also span two neighbouring texts, or lie in a replaced one).
    // One sequential read of the stored bytes.
    bool mayContain(const CaseBlindNeedle& needle) const;

private:
    static constexpr size_t kBlockBytes = size_t{64} * 1024;
    struct Block
    {
        std::unique_ptr<char[]> bytes;
        size_t used = 0;
    };
    std::vector<Block> m_blocks; // the block being filled is m_blocks[m_filling]
    size_t m_filling = 0;
    char* m_next = nullptr;
    size_t m_left = 0;
};

} // namespace telvox
