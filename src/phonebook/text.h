// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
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
    bool foundIn(std::string_view text) const;

private:
    bool restAt(std::string_view text, size_t at) const;

    std::string_view m_needle;
    uint64_t m_caseBits = 0;
    uint64_t m_firsts = 0;
    uint8_t m_caseBit = 0;
    uint8_t m_first = 0;
};

} // namespace telvox
