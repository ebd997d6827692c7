// SPDX-License-Identifier: MIT
#include "phonebook/text/contact_line.h"

#include "phonebook/text/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

constexpr char kDelimiter = ';';

// How many fields of a line the reader makes of text: one, and one more
// for every ";" in it.
int fieldCount(std::string_view text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), kDelimiter));
}

// Calls onPiece with each part of text between ";", where the reader
// divides it.
template <typename OnPiece> void forEachPiece(std::string_view text, OnPiece onPiece)
{
    for (;;) {
        const size_t end = text.find(kDelimiter);
        onPiece(text.substr(0, end));
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

// True when text holds neither ";" nor a line feed: one field, written as
// it is. Nearly every text is; this is the file writer's inner loop, so it
// looks at eight bytes at a time.
bool isPlain(std::string_view text)
{
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighs = 0x8080808080808080;
    const auto holds = [](uint64_t bytes, char c) {
        const uint64_t x = bytes ^ (kOnes * static_cast<unsigned char>(c)); // a zero byte where c was
        return ((x - kOnes) & ~x & kHighs) != 0;
    };
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t bytes = 0;
        std::memcpy(&bytes, text.data() + i, 8);
        if (holds(bytes, kDelimiter) || holds(bytes, '\n'))
            return false;
    }
    for (; i < text.size(); ++i) {
        if (text[i] == kDelimiter || text[i] == '\n')
            return false;
    }
    return true;
}

// IsBlank, answered at the first byte for nearly every text.
bool isBlankField(std::string_view text)
{
    return text.empty() || (IsBlankByte(text.front()) && IsBlank(text));
}

// Appends piece (which holds no ";") as ProtectField writes it. A line feed
// (pasted into a label) would end the line: it is written as a blank.
void appendProtected(std::string& out, std::string_view piece, bool mayHoldLineFeed)
{
    const size_t at = out.size();
    const char closing = hasOuterPair(piece) ? closingMark(piece.front()) : 0;
    if (closing != 0)
        out += piece.front();
    out += piece;
    if (closing != 0)
        out += closing;
    if (mayHoldLineFeed)
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '\n', ' ');
}

// Calls onPiece(piece, mayHoldLineFeed) with each part of text between ";",
// the fields the reader will make of it.
template <typename OnPiece> void forEachField(std::string_view text, OnPiece onPiece)
{
    if (isPlain(text))
        onPiece(text, false);
    else
        forEachPiece(text, [&onPiece](std::string_view piece) { onPiece(piece, true); });
}

// The contact lines written into out; endLine(out) is called at the end of
// each line.
template <typename EndLine>
void writeContactLines(std::string& out, std::string_view surname, std::string_view firstName,
                       std::span<const std::string_view> infoTexts, NameFields names, EndLine endLine)
{
    const size_t namesAt = out.size();
    if (names == NameFields::AsTyped) {
        out += surname;
        out += kDelimiter;
        out += firstName;
    } else {
        bool first = true;
        const auto nameField = [&out, &first](std::string_view piece, bool mayHoldLineFeed) {
            if (!first)
                out += kDelimiter;
            first = false;
            appendProtected(out, piece, mayHoldLineFeed);
        };
        forEachField(surname, nameField);
        first = true;
        out += kDelimiter;
        forEachField(firstName, nameField);
    }
    const size_t namesLength = out.size() - namesAt;
    const int perLine = std::max(1, kContactFields - fieldCount(surname) - fieldCount(firstName));
    int onLine = 0;
    const auto infoField = [&](std::string_view piece, bool mayHoldLineFeed) {
        if (isBlankField(piece))
            return; // the reader makes no line of it
        if (onLine == perLine) {
            endLine(out);
            out.append(out, namesAt, namesLength); // the line's own names, written once above
            onLine = 0;
        }
        out += kDelimiter;
        appendProtected(out, piece, mayHoldLineFeed);
        ++onLine;
    };
    for (const std::string_view text : infoTexts)
        forEachField(text, infoField);
    endLine(out);
}

} // namespace

std::vector<std::string> MemoInfoLines(const std::vector<std::string>& items)
{
    std::vector<std::string> lines;
    for (const std::string& item : items) {
        forEachPiece(item, [&lines](std::string_view piece) {
            std::string part = Trim(piece);
            if (!part.empty())
                lines.push_back(std::move(part));
        });
    }
    return lines;
}

void AppendContactLines(std::string& out, std::string_view surname, std::string_view firstName,
                        std::span<const std::string_view> infoTexts, NameFields names, std::string_view lineEnd)
{
    writeContactLines(out, surname, firstName, infoTexts, names, [lineEnd](std::string& text) { text += lineEnd; });
}

std::vector<std::string> ContactLines(std::string_view surname, std::string_view firstName,
                                      const std::vector<std::string>& infoTexts, NameFields names)
{
    const std::vector<std::string_view> views(infoTexts.begin(), infoTexts.end());
    std::string text;
    std::vector<size_t> ends;
    writeContactLines(text, surname, firstName, views, names, [&ends](std::string& t) { ends.push_back(t.size()); });
    std::vector<std::string> lines;
    lines.reserve(ends.size());
    size_t start = 0;
    for (const size_t end : ends) {
        lines.emplace_back(text, start, end - start);
        start = end;
    }
    return lines;
}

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
    SplitContactLine(line, fields);
    return fields;
}

void SplitContactLine(std::string_view line, std::array<std::string, kContactFields>& fields)
{
    for (std::string& field : fields)
        field.clear();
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
}

} // namespace telvox
