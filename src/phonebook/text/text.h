// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace telvox {

// Byte rules shared by the phone book: trimming removes bytes 0..32 at both
// ends; case changes touch only the ASCII letters.
constexpr bool IsBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The value of a hexadecimal digit (either case), or -1.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view TrimmedView(std::string_view text);
std::string Trim(std::string_view text);
bool IsBlank(std::string_view text);
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

// Equal, or containing, with only a-z and A-Z taken as the same letter.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view needle);

// ContainsIgnoringAsciiCase() for one needle and many texts, with what can
// be worked out once done once. Reads the needle's bytes: they must outlive it.
class CaseBlindNeedle
{
public:
    explicit CaseBlindNeedle(std::string_view needle);
    // Inline: a search calls it for every node.
    bool foundIn(std::string_view text) const;

private:
    static constexpr uint64_t kEveryByte = 0x0101010101010101ull;
    static constexpr uint64_t kTopBits = 0x8080808080808080ull;

    // Eight bytes at once: the bytes of word equal to the byte in every lane
    // of target get their top bit set, the others none.
    static uint64_t equalBytes(uint64_t word, uint64_t target)
    {
        const uint64_t x = word ^ target;
        return ~(((x & ~kTopBits) + ~kTopBits) | x) & kTopBits;
    }

    bool restAt(std::string_view text, size_t at) const;

    std::string_view m_needle;
    uint64_t m_caseBits = 0;
    uint64_t m_firsts = 0;
    // The same for the needle's last byte: a place is tried only when both
    // its first and its last byte fit, which common first letters alone
    // would not thin out.
    uint64_t m_lastCaseBits = 0;
    uint64_t m_lasts = 0;
    uint8_t m_caseBit = 0;
    uint8_t m_first = 0;
};

inline bool CaseBlindNeedle::foundIn(std::string_view text) const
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
            uint64_t lastWord = 0;
            std::memcpy(&word, data + at, sizeof word);
            std::memcpy(&lastWord, data + at + m_needle.size() - 1, sizeof lastWord);
            uint64_t hits = equalBytes(word | m_caseBits, m_firsts) & equalBytes(lastWord | m_lastCaseBits, m_lasts);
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

} // namespace telvox
