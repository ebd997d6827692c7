// SPDX-License-Identifier: MIT
#include "vcard_reader.h"

#include "contact_text.h"
#include "text.h"
#include "text_encoding.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace telvox {

namespace {

bool isFoldBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The property name of a content line as written, without its group and
// blanks ("TEL" of "item1.TEL;TYPE=CELL:..."); the group ("item1") goes to
// group when asked for. Views of line: a card has many lines, and most
// names are only looked at.
std::string_view nameOf(std::string_view line, std::string_view* group = nullptr)
{
    size_t end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    std::string_view name = line.substr(0, end);
    const size_t dot = name.rfind('.');
    if (group != nullptr)
        *group = dot == std::string_view::npos ? std::string_view() : TrimmedView(name.substr(0, dot));
    if (dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    return TrimmedView(name);
}

// out = text in upper case (a-z only), in out's own room.
void assignUpper(std::string& out, std::string_view text)
{
    out.assign(text);
    for (char& c : out)
        c = AsciiUpper(c);
}

// The properties the reader takes; any other is skipped.
enum class Kind {
    Other,
    Begin,
    End,
    Version,
    N,
    FN,
    Org,
    Title,
    Role,
    Tel,
    Email,
    Url,
    Adr,
    Note,
    Bday,
    Label,
    ProdId
};

constexpr std::array<std::pair<std::string_view, Kind>, 16> kUsedProperties = {{
    {"TEL", Kind::Tel},
    {"EMAIL", Kind::Email},
    {"BEGIN", Kind::Begin},
    {"END", Kind::End},
    {"VERSION", Kind::Version},
    {"N", Kind::N},
    {"FN", Kind::FN},
    {"ORG", Kind::Org},
    {"TITLE", Kind::Title},
    {"ROLE", Kind::Role},
    {"URL", Kind::Url},
    {"ADR", Kind::Adr},
    {"NOTE", Kind::Note},
    {"BDAY", Kind::Bday},
    {"X-ABLABEL", Kind::Label},
    {"PRODID", Kind::ProdId},
}};

// The property a name, in any case, names.
Kind kindOf(std::string_view name)
{
    for (const auto& [used, kind] : kUsedProperties) {
        if (EqualIgnoringAsciiCase(name, used))
            return kind;
    }
    return Kind::Other;
}

// One content line taken apart. The reader keeps one for all the lines of
// a file, so that its strings keep their room from line to line.
struct Property
{
    Kind kind = Kind::Other;
    std::string group;              // "ITEM1" of "item1.TEL": ties a label to its value
    std::vector<std::string> types; // upper case
    std::string encoding;           // upper case
    std::string charset;            // upper case
    bool uriValue = false;
    std::string_view value; // in the content line, still encoded and escaped

    bool hasType(std::string_view type) const
    {
        for (const std::string& t : types) {
            if (t == type)
                return true;
        }
        return false;
    }
};

std::string_view unquoted(std::string_view text)
{
    text = TrimmedView(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

// Calls onPart with each part of text between the separators sep that are
// not inside double quotes.
template <typename OnPart> void forEachOutsideQuotes(std::string_view text, char sep, OnPart onPart)
{
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == sep && !quoted) {
            onPart(text.substr(start, i - start));
            start = i + 1;
        }
    }
    onPart(text.substr(start));
}

void addTypes(Property& property, std::string_view list)
{
    forEachOutsideQuotes(unquoted(list), ',', [&property](std::string_view type) {
        type = unquoted(type);
        if (type.empty())
            return;
        property.types.emplace_back();
        assignUpper(property.types.back(), type);
    });
}

void addParameter(Property& property, std::string_view param)
{
    const size_t equals = param.find('=');
    if (equals == std::string_view::npos) {
        // vCard 2.1 writes bare parameter values: "TEL;CELL;VOICE:".
        const std::string_view bare = TrimmedView(param);
        if (EqualIgnoringAsciiCase(bare, "QUOTED-PRINTABLE") || EqualIgnoringAsciiCase(bare, "BASE64") ||
            EqualIgnoringAsciiCase(bare, "8BIT") || EqualIgnoringAsciiCase(bare, "7BIT")) {
            assignUpper(property.encoding, bare);
        } else if (!bare.empty()) {
            property.types.emplace_back();
            assignUpper(property.types.back(), bare);
        }
        return;
    }
    const std::string_view key = TrimmedView(param.substr(0, equals));
    const std::string_view value = param.substr(equals + 1);
    if (EqualIgnoringAsciiCase(key, "TYPE"))
        addTypes(property, value);
    else if (EqualIgnoringAsciiCase(key, "ENCODING"))
        assignUpper(property.encoding, unquoted(value));
    else if (EqualIgnoringAsciiCase(key, "CHARSET"))
        assignUpper(property.charset, unquoted(value));
    else if (EqualIgnoringAsciiCase(key, "VALUE"))
        property.uriValue = EqualIgnoringAsciiCase(unquoted(value), "uri");
}

// Parses "group.NAME;PARAM=a,b;BARE:value" (both parameter forms) into
// property; false when the line has no value. The value stays a view of line.
bool parseContentLine(std::string_view line, Property& property)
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
        return false;
    property.types.clear();
    property.encoding.clear();
    property.charset.clear();
    property.uriValue = false;
    property.value = line.substr(colon + 1);
    bool first = true;
    forEachOutsideQuotes(line.substr(0, colon), ';', [&property, &first](std::string_view part) {
        if (!first) {
            addParameter(property, part);
            return;
        }
        first = false;
        std::string_view group;
        property.kind = kindOf(nameOf(part, &group));
        assignUpper(property.group, group);
    });
    return true;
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

// Bytes in the card's character set as UTF-8: bytes themselves when they
// are that already, else their conversion, made in scratch. Text marked as
// Latin-1 is read as Windows-1252, its superset in practice; anything else
// is UTF-8 when it is valid UTF-8, else Windows-1252.
std::string_view toUtf8(std::string_view bytes, std::string_view charset, std::string& scratch)
{
    if (!isLatinCharset(charset) && IsValidUtf8(bytes))
        return bytes;
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return bytes;
    scratch.clear();
    AppendWindows1252AsUtf8(scratch, bytes);
    return scratch;
}

// Removes the backslash escapes of vCard 3.0 and 4.0 text values: \n \N \,
// \; \\ (anything else keeps its backslash).
std::string unescape3(std::string_view text)
{
    if (text.find('\\') == std::string_view::npos)
        return std::string(text);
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

// Calls onPart with each part of a structured value between the separators
// sep that are not escaped by a backslash.
template <typename OnPart> void forEachUnescaped(std::string_view text, char sep, OnPart onPart)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == sep) {
            onPart(text.substr(start, i - start));
            start = i + 1;
        }
    }
    onPart(text.substr(start));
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

// The card being read. One builder serves every card of a file, so that
// its lists keep their room from card to card.
class CardBuilder
{
public:
    // Begins a new card: what the last one left is forgotten.
    void start(bool version3)
    {
        m_version3 = version3;
        m_ownCard = false;
        m_grouped.clear();
        m_addresses.clear();
        m_groupLabels.clear();
        m_name.assign(5, std::string());
        m_formattedName.clear();
        m_org.clear();
        m_orgIsName = false;
        m_titles.clear();
        m_orgLine = -1;
        m_infos.clear();
    }

    void setVersion3(bool version3) { m_version3 = version3; }

    void add(const Property& property)
    {
        const std::string& encoding = property.encoding;
        if (!encoding.empty() && (encoding == "BASE64" || encoding == "B"))
            return; // binary data (a picture, a key) has no place in the book
        std::string_view raw = property.value;
        if (!encoding.empty() && encoding == "QUOTED-PRINTABLE") {
            m_decoded = decodeQuotedPrintable(raw);
            raw = m_decoded;
        }
        const std::string_view value = toUtf8(raw, property.charset, m_converted);
        const Kind kind = property.kind;

        if (kind == Kind::N) {
            components(value, " ", m_name);
            m_name.resize(5);
        } else if (kind == Kind::FN) {
            m_formattedName = unescape(value);
        } else if (kind == Kind::Org) {
            std::vector<std::string> parts;
            components(value, ",", parts);
            m_org = JoinNonBlank(parts, ", ");
            orgLine();
        } else if (kind == Kind::Title || kind == Kind::Role) {
            m_titles.push_back(unescape(value));
            orgLine();
        } else if (kind == Kind::Tel) {
            std::string number = unescape(value);
            if (property.uriValue && AsciiLower(number).starts_with("tel:"))
                number.erase(0, 4);
            if (!property.group.empty())
                m_grouped.push_back({m_infos.size(), property.group, number, false});
            m_infos.push_back(PhoneInfoLine(phoneLabel(property), number));
        } else if (kind == Kind::Email || kind == Kind::Url || kind == Kind::Note) {
            m_infos.push_back(unescape(value));
        } else if (kind == Kind::Adr) {
            std::vector<std::string> parts;
            components(value, ",", parts);
            parts.resize(7);
            // post office box; extended address; street; locality; region; postal code; country
            m_addresses.push_back(
                {m_infos.size(), {parts[2], parts[1], parts[0], parts[5], parts[3], parts[4], parts[6]}});
            m_infos.emplace_back();
        } else if (kind == Kind::Label) {
            if (!property.group.empty())
                m_groupLabels[property.group] = unescape(value);
        } else if (kind == Kind::Bday) {
            const std::string date = birthdayDate(Trim(unescape(value)));
            if (!property.group.empty())
                m_grouped.push_back({m_infos.size(), property.group, date, true});
            m_infos.push_back("Compleanno: " + date);
        } else if (kind == Kind::ProdId) {
            m_ownCard = Trim(unescape(value)) == kTelvoxProductId;
        }
    }

    // The card read since start(); valid until the next start().
    const ContactCard& finish()
    {
        ContactCard& card = m_card;
        card.surname.clear();
        card.firstName.clear();
        // Given name(s), additional names, honorific prefixes and suffixes.
        std::string first;
        for (const size_t part : {3, 1, 2, 4}) {
            const std::string_view text = TrimmedView(m_name[part]);
            if (text.empty())
                continue;
            if (!first.empty())
                first += ' ';
            first += text;
        }
        if (!IsBlank(m_name[0]) || !first.empty()) {
            card.surname = Trim(m_name[0]);
            card.firstName = std::move(first);
        } else if (!IsBlank(m_formattedName)) {
            // "Mario Rossi": the last word is taken for the surname.
            const std::string formatted = Trim(m_formattedName);
            const size_t blank = formatted.find_last_of(" \t");
            if (blank == std::string::npos) {
                card.surname = formatted;
            } else {
                card.surname = formatted.substr(blank + 1);
                card.firstName = Trim(formatted.substr(0, blank));
            }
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
        card.infoLines.swap(m_infos);
        return card;
    }

private:
    std::string unescape(std::string_view text) const { return m_version3 ? unescape3(text) : unescape21(text); }

    // The components of a structured value, unescaped. In vCard 3.0 and 4.0
    // an unescaped "," inside a component separates several values (two
    // given names): they are joined with listJoin. Version 2.1 has no lists.
    // They go to parts, which keeps its room.
    void components(std::string_view value, std::string_view listJoin, std::vector<std::string>& parts) const
    {
        parts.clear();
        forEachUnescaped(value, ';', [this, listJoin, &parts](std::string_view part) {
            if (!m_version3) {
                parts.push_back(unescape21(part));
                return;
            }
            std::string& joined = parts.emplace_back();
            forEachUnescaped(part, ',', [listJoin, &joined](std::string_view item) {
                if (!joined.empty())
                    joined += listJoin;
                joined += unescape3(item);
            });
        });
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

    bool m_version3 = true;
    bool m_ownCard = false;
    std::string m_decoded;   // a quoted-printable value, decoded
    std::string m_converted; // a value turned into UTF-8
    ContactCard m_card;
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
    // The encoding is a parameter: a line without one has no ";" before its value.
    const std::string_view head = firstLine.substr(0, firstLine.find(':'));
    return head.find(';') != std::string_view::npos && ContainsIgnoringAsciiCase(head, "QUOTED-PRINTABLE");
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
    return lines.peek(line) && EqualIgnoringAsciiCase(TrimmedView(line), "BEGIN:VCARD");
}

ExchangeCounts ReadVCardContacts(std::string_view text, const ContactLineSink& onLine)
{
    TextLineSource lines(text);
    return ReadVCardContacts(lines, onLine);
}

ExchangeCounts ReadVCardContacts(LineSource& lines, const ContactLineSink& onLine)
{
    CardBuilder card;
    bool inCard = false;
    bool version3 = true;
    ExchangeCounts counts;
    std::string logical;
    Property property;
    std::string_view first;
    while (lines.next(first)) {
        if (first.empty() || isFoldBlank(first.front()))
            continue; // the rest of a value not used, or a stray blank line
        if (kindOf(nameOf(first)) == Kind::Other) {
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

        if (!parseContentLine(logical, property))
            continue; // garbage
        const bool vcard = EqualIgnoringAsciiCase(TrimmedView(property.value), "VCARD");
        if (property.kind == Kind::Begin) {
            if (vcard) {
                // A BEGIN inside a card breaks it: the card so far is dropped.
                version3 = true;
                card.start(version3);
                inCard = true;
            }
        } else if (property.kind == Kind::End) {
            if (vcard && inCard) {
                if (EmitContactLines(card.finish(), onLine))
                    counts.shortened = true;
                ++counts.filed;
                inCard = false;
            }
        } else if (property.kind == Kind::Version) {
            version3 = !TrimmedView(property.value).starts_with("2");
            if (inCard)
                card.setVersion3(version3);
        } else if (inCard) {
            card.add(property);
        }
    }
    if (lines.linesCut())
        counts.shortened = true;
    return counts;
}

} // namespace telvox
