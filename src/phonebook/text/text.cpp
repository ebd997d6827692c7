// SPDX-License-Identifier: MIT
#include "phonebook/text/text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace telvox {

// Returns a view into text, not a copy; a text of blank bytes only gives an empty view.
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
        // Bytes outside a-z and A-Z, UTF-8 bytes included, must be equal as they stand.
        if (a[i] != b[i] && AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    }
    return true;
}

// Candidates are the places of the needle's first byte in either case: with
// the case bit set on every byte (only when that byte is a letter), one
// comparison finds both.
CaseBlindNeedle::CaseBlindNeedle(std::string_view needle) : m_needle(needle)
{
    if (needle.empty())
        return;
    // OR with 0x20 maps an upper-case letter onto its lower case: for needle "Rossi" m_first is
    // 'r', and a text byte 'R' (0x52 | 0x20 = 0x72) matches it; a first byte that is not a letter
    // gets no bit and must match exactly.
    const uint8_t caseBit = IsAsciiLetter(needle[0]) ? 0x20 : 0;
    m_caseBit = caseBit;
    m_first = static_cast<uint8_t>(static_cast<uint8_t>(needle[0]) | caseBit);
    m_caseBits = kEveryByte * caseBit;
    m_firsts = kEveryByte * m_first;
    const uint8_t lastCaseBit = IsAsciiLetter(needle.back()) ? 0x20 : 0;
    m_lastCaseBits = kEveryByte * lastCaseBit;
    m_lasts = kEveryByte * static_cast<uint8_t>(static_cast<uint8_t>(needle.back()) | lastCaseBit);
}

bool CaseBlindNeedle::restAt(std::string_view text, size_t at) const
{
    // The first byte was already matched by the candidate test, so only the rest is compared; a
    // one-byte needle compares an empty rest and is found.
    return EqualIgnoringAsciiCase(text.substr(at + 1, m_needle.size() - 1), m_needle.substr(1));
}

// Sets the needle up afresh on each call; a search over many texts keeps one CaseBlindNeedle
// instead.
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view needle)
{
    return CaseBlindNeedle(needle).foundIn(text);
}

} // namespace telvox
