// SPDX-License-Identifier: MIT
#include "contact_line.h"

namespace telvox {

namespace {

constexpr char kDelimiter = ';';
constexpr char kQuote = '"';

// Blanks and control bytes, the quote and the delimiter need quoting; bytes
// of 128 and above (the parts of UTF-8 letters) never do.
bool needsQuoting(std::string_view item)
{
    for (char c : item) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 32 || c == kQuote || c == kDelimiter)
            return true;
    }
    return false;
}

std::string quoted(std::string_view item)
{
    std::string out(1, kQuote);
    for (char c : item) {
        out += c;
        if (c == kQuote)
            out += kQuote;
    }
    out += kQuote;
    return out;
}

} // namespace

std::string JoinInfoItems(const std::vector<std::string>& items)
{
    // A memo holding a single line break yields one empty item: written as
    // an empty quoted field, which the reader drops again.
    if (items.size() == 1 && items.front().empty())
        return std::string(2, kQuote);

    std::string text;
    for (const std::string& item : items) {
        text += needsQuoting(item) ? quoted(item) : item;
        text += kDelimiter;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace telvox
