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

// Candidates are the places of the needle's first byte in either case: with
// the case bit set on every byte (only when that byte is a letter), one
// comparison finds both.
CaseBlindNeedle::CaseBlindNeedle(std::string_view needle) : m_needle(needle)
{
    if (needle.empty())
        return;
    const uint8_t caseBit = IsAsciiLetter(needle[0]) ? 0x20 : 0;
    m_caseBit = caseBit;
    m_first = static_cast<uint8_t>(static_cast<uint8_t>(needle[0]) | caseBit);
    m_caseBits = kLowBits * caseBit;
    m_firsts = kLowBits * m_first;
}

bool CaseBlindNeedle::restAt(std::string_view text, size_t at) const
{
    return EqualIgnoringAsciiCase(text.substr(at + 1, m_needle.size() - 1), m_needle.substr(1));
}

bool CaseBlindNeedle::foundIn(std::string_view text) const
{
    if (m_needle.empty())
        return true;
    if (m_needle.size() > text.size())
        return false;
    const size_t starts = text.size() - m_needle.size() + 1; // places the needle may begin
    const char* data = text.data();
    size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + 8 <= starts; at += 8) {
            uint64_t word = 0;
            std::memcpy(&word, data + at, sizeof word);
            uint64_t hits = equalBytes(word | m_caseBits, m_firsts);
            for (; hits != 0; hits &= hits - 1) {
                if (restAt(text, at + static_cast<size_t>(std::countr_zero(hits)) / 8))
                    return true;
            }
        }
    }
    for (; at < starts; ++at) {
        if ((static_cast<uint8_t>(data[at]) | m_caseBit) == m_first && restAt(text, at))
            return true;
    }
    return false;
}

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view needle)
{
    return CaseBlindNeedle(needle).foundIn(text);
}

} // namespace telvox
