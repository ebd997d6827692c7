// SPDX-License-Identifier: MIT
#include "contact_line.h"

namespace telvox {

namespace {

char chooseDelimiter(std::string_view line)
{
    if (line.find(';') != std::string_view::npos)
        return ';';
    if (line.find('\t') != std::string_view::npos)
        return '\t';
    return ',';
}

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

// Removes one outer pair of quotes, apostrophes or parentheses. A lone
// opening mark, or one without its closing mark at the end, stays.
std::string_view unquoted(std::string_view field)
{
    if (field.size() < 2)
        return field;
    const char closing = closingMark(field.front());
    if (closing != 0 && field.back() == closing)
        return field.substr(1, field.size() - 2);
    return field;
}

} // namespace

std::array<std::string, kContactFields> SplitContactLine(std::string_view line)
{
    std::array<std::string, kContactFields> fields;
    const char delimiter = chooseDelimiter(line);
    // Quotes do not protect a delimiter; text from the 21st delimiter on is
    // dropped.
    size_t start = 0;
    for (size_t field = 0; field < fields.size(); ++field) {
        const size_t end = line.find(delimiter, start);
        if (end == std::string_view::npos) {
            fields[field] = unquoted(line.substr(start));
            break;
        }
        fields[field] = unquoted(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

} // namespace telvox
