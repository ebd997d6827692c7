// SPDX-License-Identifier: MIT
#include "text.h"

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

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view needle)
{
    if (needle.empty())
        return true;
    if (needle.size() > text.size())
        return false;
    const char lower = AsciiLower(needle[0]);
    const char upper = AsciiUpper(needle[0]);
    const std::string_view rest = needle.substr(1);
    const size_t lastStart = text.size() - needle.size();
    for (size_t at = 0; at <= lastStart; ++at) {
        const char c = text[at];
        if ((c == lower || c == upper) && EqualIgnoringAsciiCase(text.substr(at + 1, rest.size()), rest))
            return true;
    }
    return false;
}

} // namespace telvox
