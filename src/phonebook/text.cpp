// SPDX-License-Identifier: MIT
#include "text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace telvox {

std::string_view TrimmedView(std::string_view text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlankByte(text[first]))
        ++first;
    while (last > first && IsBlankByte(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string Trim(std::string_view text)
{
    return std::string(TrimmedView(text));
}

bool IsBlank(std::string_view text)
{
    for (char c : text) {
        if (!IsBlankByte(c))
            return false;
    }
    return true;
}

std::string AsciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    }
    return true;
}

namespace {

// Eight bytes at once: the bytes of word that equal the byte in every lane
// of target get their top bit set, the others none.
constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

uint64_t equalBytes(uint64_t word, uint64_t target)
{
    const uint64_t x = word ^ target;
    return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

} // namespace

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view needle)
{
    if (needle.empty())
        return true;
    if (needle.size() > text.size())
        return false;
    // Candidates are the places of the needle's first byte in either case:
    // with the case bit set on every byte (only when that byte is a letter),
    // one comparison finds both.
    const char first = needle[0];
    const uint8_t caseBit = IsAsciiLetter(first) ? 0x20 : 0;
    const uint8_t wanted = static_cast<uint8_t>(first) | caseBit;
    const std::string_view rest = needle.substr(1);
    const size_t lastStart = text.size() - needle.size();
    const char* data = text.data();
    size_t at = 0;
    // Eight bytes at a time while they all are places the needle may start.
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + 8 <= lastStart + 1; at += 8) {
            uint64_t word = 0;
            std::memcpy(&word, data + at, sizeof word);
            uint64_t hits = equalBytes(word | (kLowBits * caseBit), kLowBits * wanted);
            while (hits != 0) {
                const size_t lane = static_cast<size_t>(std::countr_zero(hits)) / 8;
                if (EqualIgnoringAsciiCase(text.substr(at + lane + 1, rest.size()), rest))
                    return true;
                hits &= hits - 1;
            }
        }
    }
    for (; at <= lastStart; ++at) {
        if ((static_cast<uint8_t>(data[at]) | caseBit) == wanted &&
            EqualIgnoringAsciiCase(text.substr(at + 1, rest.size()), rest))
            return true;
    }
    return false;
}

} // namespace telvox
