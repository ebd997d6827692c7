// SPDX-License-Identifier: MIT
#include "phonebook/exchange/vcard_reader.h"

#include "phonebook/text/contact_text.h"
#include "phonebook/text/text.h"
#include "phonebook/text/text_encoding.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace telvox {

namespace {

bool isFoldBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

// The property name of a content line, without its group ("item1.TEL").
std::string propertyName(std::string_view line)
{
    const size_t end = line.find_first_of(";:");
    std::string_view name = line.substr(0, end == std::string_view::npos ? line.size() : end);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    return AsciiUpper(Trim(name));
}

// The group of a content line ("item1" of "item1.TEL"), upper case.
std::string propertyGroup(std::string_view line)
{
    const size_t end = line.find_first_of(";:");
    const std::string_view name = line.substr(0, end == std::string_view::npos ? line.size() : end);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : AsciiUpper(Trim(name.substr(0, dot)));
}

constexpr std::array<std::string_view, 16> kUsedProperties = {
    "BEGIN", "END",   "VERSION", "N",   "FN",   "ORG",  "TITLE",     "ROLE",
    "TEL",   "EMAIL", "URL",     "ADR", "NOTE", "BDAY", "X-ABLABEL", "PRODID",
};

bool isUsed(std::string_view name)
{
    for (std::string_view used : kUsedProperties) {
        if (name == used)
            return true;
    }
    return false;
}

struct Property
{
    std::string name;
    std::string group;              // "ITEM1" of "item1.TEL": ties a label to its value
    std::vector<std::string> types; // upper case
    std::string encoding;           // upper case
    std::string charset;            // upper case
    bool uriValue = false;
    std::string value; // still encoded and escaped

    bool hasType(std::string_view type) const
    {
        for (const std::string& t : types) {
            if (t == type)
                return true;
        }
        return false;
    }
};

std::string unquoted(std::string_view text)
{
    std::string t = Trim(text);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
        t = t.substr(1, t.size() - 2);
    return t;
}

// Splits at sep where it is not inside double quotes.
std::vector<std::string_view> splitOutsideQuotes(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == sep && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

void addTypes(Property& property, std::string_view list)
{
    const std::string types = unquoted(list);
    for (std::string_view type : splitOutsideQuotes(types, ',')) {
        std::string t = AsciiUpper(unquoted(type));
        if (!t.empty())
            property.types.push_back(std::move(t));
    }
}

// Parses "group.NAME;PARAM=a,b;BARE:value" (both parameter forms).
std::optional<Property> parseContentLine(std::string_view line)
{
    // The value starts at the first ":" outside a quoted parameter value.
    bool quoted = false;
    size_t colon = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos)
        return std::nullopt;
    Property property;
    property.value = std::string(line.substr(colon + 1));
    const std::vector<std::string_view> head = splitOutsideQuotes(line.substr(0, colon), ';');
    property.name = propertyName(head.front());
    property.group = propertyGroup(head.front());
    for (size_t i = 1; i < head.size(); ++i) {
        const std::string_view param = head[i];
        const size_t equals = param.find('=');
        if (equals == std::string_view::npos) {
            // vCard 2.1 writes bare parameter values: "TEL;CELL;VOICE:".
            std::string bare = AsciiUpper(Trim(param));
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT")
                property.encoding = std::move(bare);
            else if (!bare.empty())
                property.types.push_back(std::move(bare));
            continue;
        }
        const std::string key = AsciiUpper(Trim(param.substr(0, equals)));
        const std::string_view value = param.substr(equals + 1);
        if (key == "TYPE")
            addTypes(property, value);
        else if (key == "ENCODING")
            property.encoding = AsciiUpper(unquoted(value));
        else if (key == "CHARSET")
            property.charset = AsciiUpper(unquoted(value));
        else if (key == "VALUE")
            property.uriValue = equalsIgnoringCase(unquoted(value), "uri");
    }
    return property;
}

// Quoted-printable with its soft line breaks already joined; a "=" not
// followed by two hex digits stays as written.
std::string decodeQuotedPrintable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool isLatinCharset(std::string_view charset)
{
    return charset == "ISO-8859-1" || charset == "ISO8859-1" || charset == "LATIN1" || charset == "ISO-8859-15" ||
           charset == "WINDOWS-1252" || charset == "CP1252";
}

// Bytes in the card's character set to UTF-8. Text marked as Latin-1 is read
// as Windows-1252, its superset in practice; anything else is UTF-8 when it
// is valid UTF-8, else Windows-1252.
std::string toUtf8(std::string bytes, std::string_view charset)
{
    if (!isLatinCharset(charset))
        return Utf8OrWindows1252(std::move(bytes));
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return bytes;
    std::string out;
    AppendWindows1252AsUtf8(out, bytes);
    return out;
}

// Removes the backslash escapes of vCard 3.0 and 4.0 text values: \n \N \,
// \; \\ (anything else keeps its backslash).
std::string unescape3(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 'N') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == ',' || next == ';' || next == '\\' || next == ':') {
                out += next;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// vCard 2.1 escapes only ";" with a backslash: any other backslash, as in
// "C:\nuovo\Nomi", is a character of the text.
std::string unescape21(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';')
            continue;
        out += text[i];
    }
    return out;
}

// Splits a structured value at each sep not escaped by a backslash.
std::vector<std::string_view> splitUnescaped(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == sep) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string phoneLabel(const Property& tel)
{
    PhoneKinds kinds;
    kinds.fax = tel.hasType("FAX");
    kinds.cell = tel.hasType("CELL") || tel.hasType("IPHONE");
    kinds.pager = tel.hasType("PAGER");
    kinds.home = tel.hasType("HOME");
    kinds.work = tel.hasType("WORK");
    return PhoneKindsLabel(kinds);
}

// "1980-03-12", "19800312", "--0312", "--03-12", with or without a time:
// "12/03/1980" or "12/03"; anything else as written.
std::string birthdayDate(std::string_view value)
{
    std::string digits;
    std::string_view date = value.substr(0, value.find('T'));
    const bool noYear = date.starts_with("--");
    for (char c : date) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != '-')
            return std::string(value);
    }
    if (noYear && digits.size() == 4)
        return digits.substr(2, 2) + "/" + digits.substr(0, 2);
    if (!noYear && digits.size() == 8)
        return digits.substr(6, 2) + "/" + digits.substr(4, 2) + "/" + digits.substr(0, 4);
    return std::string(value);
}

// A number's label as iOS writes it: its own words, or a built-in one
// wrapped as "_$!<Mobile>!$_", given here in Italian.
std::string ownLabel(std::string_view label)
{
    std::string text = Trim(label);
    if (!text.starts_with("_$!<") || !text.ends_with(">!$_"))
        return text;
    const std::string key = AsciiLower(text.substr(4, text.size() - 8));
    const std::pair<const char*, const char*> builtIn[] = {
        {"mobile", "cell."}, {"iphone", "cell."},       {"home", "casa"},
        {"work", "ufficio"}, {"homefax", "fax casa"},   {"workfax", "fax ufficio"},
        {"otherfax", "fax"}, {"pager", "cercapersone"}, {"main", ""},
        {"other", ""},
    };
    for (const auto& [english, italian] : builtIn) {
        if (key == english)
            return italian;
    }
    return text.substr(4, text.size() - 8);
}

// The card being read.
class CardBuilder
{
public:
    explicit CardBuilder(bool version3) : m_version3(version3) {}

    void setVersion3(bool version3) { m_version3 = version3; }

    void add(const Property& property)
    {
        if (property.encoding == "BASE64" || property.encoding == "B")
            return; // binary data (a picture, a key) has no place in the book
        std::string raw = property.value;
        if (property.encoding == "QUOTED-PRINTABLE")
            raw = decodeQuotedPrintable(raw);
        const std::string value = toUtf8(std::move(raw), property.charset);
        const std::string& name = property.name;

        if (name == "N") {
            m_name = components(value, " ");
            m_name.resize(5);
        } else if (name == "FN") {
            m_formattedName = unescape(value);
        } else if (name == "ORG") {
            m_org = JoinNonBlank(components(value, ","), ", ");
            orgLine();
        } else if (name == "TITLE" || name == "ROLE") {
            m_titles.push_back(unescape(value));
            orgLine();
        } else if (name == "TEL") {
            std::string number = unescape(value);
            if (property.uriValue && AsciiLower(number).starts_with("tel:"))
                number.erase(0, 4);
            if (!property.group.empty())
                m_grouped.push_back({m_infos.size(), property.group, number, false});
            m_infos.push_back(PhoneInfoLine(phoneLabel(property), number));
        } else if (name == "EMAIL" || name == "URL" || name == "NOTE") {
            m_infos.push_back(unescape(value));
        } else if (name == "ADR") {
            std::vector<std::string> parts = components(value, ",");
            parts.resize(7);
            // post office box; extended address; street; locality; region; postal code; country
            m_addresses.push_back(
                {m_infos.size(), {parts[2], parts[1], parts[0], parts[5], parts[3], parts[4], parts[6]}});
            m_infos.emplace_back();
        } else if (name == "X-ABLABEL") {
            if (!property.group.empty())
                m_groupLabels[property.group] = unescape(value);
        } else if (name == "BDAY") {
            const std::string date = birthdayDate(Trim(unescape(value)));
            if (!property.group.empty())
                m_grouped.push_back({m_infos.size(), property.group, date, true});
            m_infos.push_back("Compleanno: " + date);
        } else if (name == "PRODID") {
            m_ownCard = Trim(unescape(value)) == kTelvoxProductId;
        }
    }

    ContactCard finish()
    {
        ContactCard card;
        std::vector<std::string> first = {m_name[3], m_name[1], m_name[2], m_name[4]};
        if (!IsBlank(m_name[0]) || !IsBlank(JoinNonBlank(first, " "))) {
            card.surname = Trim(m_name[0]);
            card.firstName = JoinNonBlank(first, " ");
        } else if (!IsBlank(m_formattedName)) {
            SplitDisplayName(m_formattedName, card);
        } else if (!m_org.empty()) {
            card.surname = m_org;
            m_orgIsName = true;
        }
        // A single name (a family name missing) goes to the surname, so the
        // contact is filed under its letter rather than under "?".
        if (IsBlank(card.surname)) {
            card.surname = card.firstName;
            card.firstName.clear();
        }
        if (m_orgLine >= 0) {
            std::vector<std::string> parts;
            if (!m_orgIsName)
                parts.push_back(m_org);
            parts.insert(parts.end(), m_titles.begin(), m_titles.end());
            m_infos[static_cast<size_t>(m_orgLine)] = JoinNonBlank(parts, ", ");
        }
        // A card Telvox wrote holds each address as the book had it, also
        // one that only the street-and-postcode form tells for an address.
        for (const PendingAddress& address : m_addresses)
            m_infos[address.index] = AddressInfoLine(address.parts, m_ownCard);
        // A label of its own for a number or a birthday, given in the same
        // group.
        for (const GroupedValue& grouped : m_grouped) {
            const auto label = m_groupLabels.find(grouped.group);
            if (label == m_groupLabels.end())
                continue;
            m_infos[grouped.index] = grouped.birthday ? JoinNonBlank({label->second, grouped.value}, " ")
                                                      : PhoneInfoLine(ownLabel(label->second), grouped.value);
        }
        card.infoLines = std::move(m_infos);
        return card;
    }

private:
    std::string unescape(std::string_view text) const { return m_version3 ? unescape3(text) : unescape21(text); }

    // The components of a structured value, unescaped. In vCard 3.0 and 4.0
    // an unescaped "," inside a component separates several values (two
    // given names): they are joined with listJoin. Version 2.1 has no lists.
    std::vector<std::string> components(std::string_view value, std::string_view listJoin) const
    {
        std::vector<std::string> parts;
        for (std::string_view part : splitUnescaped(value, ';')) {
            if (!m_version3) {
                parts.push_back(unescape21(part));
                continue;
            }
            std::string joined;
            for (std::string_view item : splitUnescaped(part, ',')) {
                if (!joined.empty())
                    joined += listJoin;
                joined += unescape3(item);
            }
            parts.push_back(std::move(joined));
        }
        return parts;
    }

    void orgLine()
    {
        if (m_orgLine < 0) {
            m_orgLine = static_cast<int>(m_infos.size());
            m_infos.emplace_back();
        }
    }

    struct GroupedValue
    {
        size_t index; // into m_infos
        std::string group;
        std::string value; // the number, or the birthday's date
        bool birthday;
    };

    struct PendingAddress
    {
        size_t index; // into m_infos
        std::vector<std::string> parts;
    };

    bool m_version3;
    bool m_ownCard = false;
    std::vector<GroupedValue> m_grouped;
    std::vector<PendingAddress> m_addresses;
    std::map<std::string, std::string> m_groupLabels;
    std::vector<std::string> m_name = std::vector<std::string>(5);
    std::string m_formattedName;
    std::string m_org;
    bool m_orgIsName = false;
    std::vector<std::string> m_titles;
    int m_orgLine = -1;
    std::vector<std::string> m_infos;
};

bool isQuotedPrintable(std::string_view firstLine)
{
    const size_t colon = firstLine.find(':');
    return AsciiUpper(firstLine.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Appends more to a logical line, up to kMaxImportTextBytes; true when it all fit.
bool appendBounded(std::string& logical, std::string_view more)
{
    if (logical.size() + more.size() <= kMaxImportTextBytes) {
        logical += more;
        return true;
    }
    logical += more.substr(0, kMaxImportTextBytes - std::min(logical.size(), kMaxImportTextBytes));
    return false;
}

bool isFolded(LineSource& lines)
{
    std::string_view line;
    return lines.peek(line) && !line.empty() && isFoldBlank(line.front());
}

} // namespace

bool LooksLikeVCard(std::string_view text)
{
    TextLineSource lines(text);
    return LooksLikeVCard(lines);
}

bool LooksLikeVCard(LineSource& lines)
{
    std::string_view line;
    while (lines.peek(line) && IsBlank(line))
        lines.next(line);
    return lines.peek(line) && equalsIgnoringCase(Trim(line), "BEGIN:VCARD");
}

ExchangeCounts ReadVCardContacts(std::string_view text, const ContactLineSink& onLine)
{
    TextLineSource lines(text);
    return ReadVCardContacts(lines, onLine);
}

ExchangeCounts ReadVCardContacts(LineSource& lines, const ContactLineSink& onLine)
{
    std::optional<CardBuilder> card;
    bool version3 = true;
    ExchangeCounts counts;
    std::string logical;
    std::string_view first;
    while (lines.next(first)) {
        if (first.empty() || isFoldBlank(first.front()))
            continue; // the rest of a value not used, or a stray blank line
        const std::string name = propertyName(first);
        if (!isUsed(name)) {
            // A picture or key runs over many folded lines: skipped unread.
            std::string_view skipped;
            while (isFolded(lines))
                lines.next(skipped);
            continue;
        }
        bool whole = true;
        logical.assign(first.substr(0, kMaxImportTextBytes));
        if (isQuotedPrintable(logical)) {
            // A soft line break "=" at the end joins the next line.
            std::string_view more;
            while (!logical.empty() && logical.back() == '=' && lines.next(more)) {
                logical.pop_back();
                while (!more.empty() && isFoldBlank(more.front()))
                    more.remove_prefix(1);
                whole = appendBounded(logical, more) && whole;
            }
        }
        std::string_view folded;
        while (isFolded(lines) && lines.next(folded))
            whole = appendBounded(logical, folded.substr(1)) && whole;
        if (!whole)
            counts.shortened = true;

        const std::optional<Property> property = parseContentLine(logical);
        if (!property)
            continue; // garbage
        const std::string value =
            property->name == "BEGIN" || property->name == "END" ? AsciiUpper(Trim(property->value)) : std::string();
        if (property->name == "BEGIN") {
            if (value == "VCARD") {
                // A BEGIN inside a card breaks it: the card so far is dropped.
                version3 = true;
                card.emplace(version3);
            }
        } else if (property->name == "END") {
            if (value == "VCARD" && card) {
                if (EmitContactLines(card->finish(), onLine))
                    counts.shortened = true;
                ++counts.filed;
                card.reset();
            }
        } else if (property->name == "VERSION") {
            version3 = !Trim(property->value).starts_with("2");
            if (card)
                card->setVersion3(version3);
        } else if (card) {
            card->add(*property);
        }
    }
    if (lines.linesCut())
        counts.shortened = true;
    return counts;
}

} // namespace telvox
