// SPDX-License-Identifier: MIT
#include "contact_line.h"

#include "text.h"

namespace telvox {

namespace {

// Separates the fields of a contact line; it is both the split point in MemoInfoLines and the
// joiner in JoinContactFields.
constexpr char kDelimiter = ';';

} // namespace

// Each item is cut at every ";" and its trimmed non-empty parts are kept in order; for example,
// "a; ;b" gives "a" and "b".
std::vector<std::string> MemoInfoLines(const std::vector<std::string>& items)
{
    std::vector<std::string> lines;
    for (const std::string& item : items) {
        size_t start = 0;
        // The "<=" lets an empty item or a trailing ";" be looked at once; the step past the last
        // part sets start to size + 1 and ends the loop.
        while (start <= item.size()) {
            size_t end = item.find(kDelimiter, start);
            if (end == std::string::npos)
                end = item.size();
            std::string part = Trim(std::string_view(item).substr(start, end - start));
            if (!part.empty())
                lines.push_back(std::move(part));
            start = end + 1;
        }
    }
    return lines;
}

// An empty list gives an empty string.
std::string JoinContactFields(const std::vector<std::string>& texts)
{
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += kDelimiter;
        out += ProtectField(texts[i]); // the reader takes the added pair off again
    }
    return out;
}

} // namespace telvox
