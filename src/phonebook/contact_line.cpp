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

// True when field begins with a quote, apostrophe or parenthesis and ends
// with its closing mark. A lone opening mark is no pair.
bool hasOuterPair(std::string_view field)
{
    if (field.size() < 2)
        return false;
    const char closing = closingMark(field.front());
    return closing != 0 && field.back() == closing;
}

// Removes one outer pair of quotes, apostrophes or parentheses.
std::string_view unquoted(std::string_view field)
{
    return hasOuterPair(field) ? field.substr(1, field.size() - 2) : field;
}

} // namespace

std::string ProtectField(std::string_view field)
{
    if (!hasOuterPair(field))
        return std::string(field);
    std::string out;
    out.reserve(field.size() + 2);
    out += field.front();
    out += field;
    out += closingMark(field.front());
    return out;
}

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
