// SPDX-License-Identifier: MIT
#include "contact_line.h"

#include "text.h"

namespace telvox {

namespace {

constexpr char kDelimiter = ';';

// The closing mark the reader pairs with an opening one; 0 for none.
char closingMark(char opening)
{
    switch (opening) {
    case '"':
        return '"';
    case '\'':
        return '\'';
    case '(':
        return ')';
    default:
        return 0;
    }
}

} // namespace

std::vector<std::string> MemoInfoLines(const std::vector<std::string>& items)
{
    std::vector<std::string> lines;
    for (const std::string& item : items) {
        size_t start = 0;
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

std::string JoinContactFields(const std::vector<std::string>& texts)
{
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        if (i > 0)
            out += kDelimiter;
        const char closing = text.size() >= 2 ? closingMark(text.front()) : 0;
        if (closing != 0 && text.back() == closing)
            out += text.front() + text + closing; // the reader takes the outer pair off again
        else
            out += text;
    }
    return out;
}

} // namespace telvox
