// SPDX-License-Identifier: MIT
#include "phonebook/exchange/vcard_reader.h"

#include "phonebook/text/contact_text.h"
#include "phonebook/text/text.h"
#include "phonebook/text/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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
// group when asked for, and where the name ends (its ";" or ":", else the
// line's end) to nameEnd. Views of line: a card has many lines, and most
// names are only looked at.
std::string_view nameOf(std::string_view line, std::string_view* group = nullptr, size_t* nameEnd = nullptr)
{
    size_t end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    if (nameEnd != nullptr)
        *nameEnd = end;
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

// The most frequent first: a card is mostly numbers and their labels.
constexpr std::array<std::pair<std::string_view, Kind>, 16> kUsedProperties = {{
    {"TEL", Kind::Tel},
    {"X-ABLABEL", Kind::Label},
    {"EMAIL", Kind::Email},
    {"BEGIN", Kind::Begin},
    {"END", Kind::End},
    {"VERSION", Kind::Version},
    {"N", Kind::N},
    {"FN", Kind::FN},
    {"PRODID", Kind::ProdId},
    {"ORG", Kind::Org},
    {"TITLE", Kind::Title},
    {"ROLE", Kind::Role},
    {"URL", Kind::Url},
    {"ADR", Kind::Adr},
    {"NOTE", Kind::Note},
    {"BDAY", Kind::Bday},
}};

// The property a name, in any case, names. Every content line asks: the
// lengths part most names at once.
Kind kindOf(std::string_view name)
{
    for (const auto& [used, kind] : kUsedProperties) {
        if (name.size() == used.size() && EqualIgnoringAsciiCase(name, used))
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

// Parses the parameters and the value of "group.NAME;PARAM=a,b;BARE:value"
// (both parameter forms) into property, whose kind and group the caller has
// set from the name; false when the line has no value. The value stays a
// view of line.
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
        if (!first)
            addParameter(property, part);
        first = false; // the name, known already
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

// True when every byte of text is ASCII; looks at eight bytes at a time.
bool isAscii(std::string_view text)
{
    constexpr uint64_t kHighs = 0x8080808080808080;
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t bytes = 0;
        std::memcpy(&bytes, text.data() + i, 8);
        any |= bytes;
    }
    for (; i < text.size(); ++i)
        any |= static_cast<unsigned char>(text[i]);
    return (any & kHighs) == 0;
}

// Bytes in the card's character set as UTF-8: bytes themselves when they
// are that already, else their conversion, made in scratch. Text marked as
// Latin-1 is read as Windows-1252, its superset in practice; anything else
// is UTF-8 when it is valid UTF-8, else Windows-1252.
std::string_view toUtf8(std::string_view bytes, std::string_view charset, std::string& scratch)
{
    if (isAscii(bytes))
        return bytes; // the same in every character set; most values are
    if (!isLatinCharset(charset))
        return Utf8OrWindows1252(bytes, scratch);
    scratch.clear();
    AppendWindows1252AsUtf8(scratch, bytes);
    return scratch;
}

// Appends text to out without the backslash escapes of vCard 3.0 and 4.0
// text values: \n \N \, \; \\ (anything else keeps its backslash).
void appendUnescaped3(std::string& out, std::string_view text)
{
    if (text.find('\\') == std::string_view::npos) {
        out.append(text);
        return;
    }
    out.reserve(out.size() + text.size());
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
}

std::string unescape3(std::string_view text)
{
    std::string out;
    appendUnescaped3(out, text);
    return out;
}

// vCard 2.1 escapes only ";" with a backslash: any other backslash, as in
// "C:\nuovo\Nomi", is a character of the text.
void appendUnescaped21(std::string& out, std::string_view text)
{
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';')
            continue;
        out += text[i];
    }
}

std::string unescape21(std::string_view text)
{
    std::string out;
    appendUnescaped21(out, text);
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

PhoneKinds phoneKinds(const Property& tel)
{
    PhoneKinds kinds;
    kinds.fax = tel.hasType("FAX");
    kinds.cell = tel.hasType("CELL") || tel.hasType("IPHONE");
    kinds.pager = tel.hasType("PAGER");
    kinds.home = tel.hasType("HOME");
    kinds.work = tel.hasType("WORK");
    return kinds;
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

// A text in one of the card builder's buffers, by place: a view would not
// survive the buffer's growth.
struct TextSpan
{
    size_t at = 0;
    size_t size = 0;
};

// The card being read. One builder serves every card of a file, so that
// its lists and buffers keep their room from card to card. The texts of a
// card go into two buffers, not into a string each: the information lines
// as they will stand (m_text), and the numbers, dates, groups and labels
// kept until the card's end ties them together (m_values).
class CardBuilder
{
public:
    // Begins a new card: what the last one left is forgotten.
    void start(bool version3)
    {
        m_version3 = version3;
        m_ownCard = false;
        m_text.clear();
        m_values.clear();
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
            m_formattedName.clear();
            appendUnescaped(m_formattedName, value);
        } else if (kind == Kind::Org) {
            std::vector<std::string> parts;
            components(value, ",", parts);
            m_org = JoinNonBlank(parts, ", ");
            orgLine();
        } else if (kind == Kind::Title || kind == Kind::Role) {
            m_titles.push_back(unescape(value));
            orgLine();
        } else if (kind == Kind::Tel) {
            m_scratch.clear();
            appendUnescaped(m_scratch, value);
            std::string_view number = m_scratch;
            if (property.uriValue && number.size() >= 4 && EqualIgnoringAsciiCase(number.substr(0, 4), "tel:"))
                number.remove_prefix(4);
            if (property.group.empty()) {
                const size_t at = m_text.size();
                AppendPhoneInfoLine(m_text, PhoneKindsLabel(phoneKinds(property)), number);
                m_infos.push_back({at, m_text.size() - at});
            } else {
                // A label of its own may follow in the group: the line is
                // written at the card's end.
                m_grouped.push_back({m_infos.size(), keep(property.group), keep(number), false, phoneKinds(property)});
                m_infos.emplace_back();
            }
        } else if (kind == Kind::Email || kind == Kind::Url || kind == Kind::Note) {
            const size_t at = m_text.size();
            appendUnescaped(m_text, value);
            m_infos.push_back({at, m_text.size() - at});
        } else if (kind == Kind::Adr) {
            components(value, ",", m_parts);
            m_parts.resize(7);
            // post office box; extended address; street; locality; region; postal code; country
            const std::string_view ordered[] = {m_parts[2], m_parts[1], m_parts[0], m_parts[5],
                                                m_parts[3], m_parts[4], m_parts[6]};
            // Joined now; whether it needs a label is known at the card's end.
            const size_t at = m_values.size();
            AppendAddressParts(m_values, ordered);
            m_addresses.push_back({m_infos.size(), {at, m_values.size() - at}});
            m_infos.emplace_back();
        } else if (kind == Kind::Label) {
            if (!property.group.empty()) {
                const TextSpan group = keep(property.group);
                const size_t at = m_values.size();
                appendUnescaped(m_values, value);
                m_groupLabels.push_back({group, {at, m_values.size() - at}});
            }
        } else if (kind == Kind::Bday) {
            const std::string date = birthdayDate(Trim(unescape(value)));
            if (!property.group.empty())
                m_grouped.push_back({m_infos.size(), keep(property.group), keep(date), true, {}});
            const size_t at = m_text.size();
            m_text += "Compleanno: ";
            m_text += date;
            m_infos.push_back({at, m_text.size() - at});
        } else if (kind == Kind::ProdId) {
            m_scratch.clear();
            appendUnescaped(m_scratch, value);
            m_ownCard = TrimmedView(m_scratch) == kTelvoxProductId;
        }
    }

    // The card read since start(), as views of the builder's own texts:
    // valid until the next start().
    ContactCardView finish()
    {
        // Given name(s), additional names, honorific prefixes and suffixes.
        m_firstName.clear();
        for (const size_t part : {3, 1, 2, 4}) {
            const std::string_view text = TrimmedView(m_name[part]);
            if (text.empty())
                continue;
            if (!m_firstName.empty())
                m_firstName += ' ';
            m_firstName += text;
        }
        std::string_view surname;
        std::string_view firstName;
        if (!IsBlank(m_name[0]) || !m_firstName.empty()) {
            surname = TrimmedView(m_name[0]);
            firstName = m_firstName;
        } else if (!IsBlank(m_formattedName)) {
            // "Mario Rossi": the last word is taken for the surname.
            const DisplayNameParts parts = SplitDisplayName(m_formattedName);
            surname = parts.surname;
            firstName = parts.firstName;
        } else if (!m_org.empty()) {
            surname = m_org;
            m_orgIsName = true;
        }
        // A single name (a family name missing) goes to the surname, so the
        // contact is filed under its letter rather than under "?".
        if (IsBlank(surname)) {
            surname = firstName;
            firstName = {};
        }
        if (m_orgLine >= 0) {
            std::vector<std::string> parts;
            if (!m_orgIsName)
                parts.push_back(m_org);
            parts.insert(parts.end(), m_titles.begin(), m_titles.end());
            setInfo(static_cast<size_t>(m_orgLine), JoinNonBlank(parts, ", "));
        }
        // A card Telvox wrote holds each address as the book had it, also
        // one that only the street-and-postcode form tells for an address.
        for (const PendingAddress& address : m_addresses)
            setInfo(address.index, LabelledAddress(valueText(address.text), m_ownCard));
        // A label of its own for a number or a birthday, given in the same
        // group; a number without one is labelled by its types.
        for (const GroupedValue& grouped : m_grouped) {
            const std::string_view value = valueText(grouped.value);
            std::string_view label;
            if (!labelOf(valueText(grouped.group), label)) {
                if (!grouped.birthday) {
                    const size_t at = m_text.size();
                    AppendPhoneInfoLine(m_text, PhoneKindsLabel(grouped.kinds), value);
                    m_infos[grouped.index] = {at, m_text.size() - at};
                }
                continue;
            }
            if (grouped.birthday) {
                setInfo(grouped.index, JoinNonBlank({std::string(label), std::string(value)}, " "));
            } else {
                const size_t at = m_text.size();
                AppendPhoneInfoLine(m_text, ownLabel(label), value);
                m_infos[grouped.index] = {at, m_text.size() - at};
            }
        }
        m_infoViews.clear();
        for (const TextSpan& info : m_infos)
            m_infoViews.push_back(std::string_view(m_text).substr(info.at, info.size));
        return {surname, firstName, m_infoViews};
    }

private:
    void appendUnescaped(std::string& out, std::string_view text) const
    {
        if (m_version3)
            appendUnescaped3(out, text);
        else
            appendUnescaped21(out, text);
    }

    std::string unescape(std::string_view text) const { return m_version3 ? unescape3(text) : unescape21(text); }

    // text kept in m_values (which text must not lie in).
    TextSpan keep(std::string_view text)
    {
        const size_t at = m_values.size();
        m_values += text;
        return {at, text.size()};
    }

    std::string_view valueText(TextSpan span) const { return std::string_view(m_values).substr(span.at, span.size); }

    // The label given last in group, as a view of m_values; false when the
    // group has none.
    bool labelOf(std::string_view group, std::string_view& label) const
    {
        for (auto given = m_groupLabels.rbegin(); given != m_groupLabels.rend(); ++given) {
            if (valueText(given->group) == group) {
                label = valueText(given->text);
                return true;
            }
        }
        return false;
    }

    void setInfo(size_t index, std::string_view text)
    {
        m_infos[index] = {m_text.size(), text.size()};
        m_text += text;
    }

    // The components of a structured value, unescaped. In vCard 3.0 and 4.0
    // an unescaped "," inside a component separates several values (two
    // given names): they are joined with listJoin. Version 2.1 has no lists.
    // They go to parts, whose strings keep their room.
    void components(std::string_view value, std::string_view listJoin, std::vector<std::string>& parts) const
    {
        size_t count = 0;
        forEachUnescaped(value, ';', [this, listJoin, &parts, &count](std::string_view part) {
            if (count == parts.size())
                parts.emplace_back();
            std::string& joined = parts[count++];
            joined.clear();
            if (!m_version3) {
                appendUnescaped21(joined, part);
                return;
            }
            forEachUnescaped(part, ',', [listJoin, &joined](std::string_view item) {
                if (!joined.empty())
                    joined += listJoin;
                appendUnescaped3(joined, item);
            });
        });
        parts.resize(count);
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
        size_t index;   // into m_infos
        TextSpan group; // in m_values
        TextSpan value; // the number, or the birthday's date, in m_values
        bool birthday;
        PhoneKinds kinds; // of a number: its label when the group gives none
    };

    struct PendingAddress
    {
        size_t index;  // into m_infos
        TextSpan text; // its parts joined, in m_values
    };

    struct GroupLabel
    {
        TextSpan group; // in m_values
        TextSpan text;  // in m_values
    };

    bool m_version3 = true;
    bool m_ownCard = false;
    std::string m_decoded;   // a quoted-printable value, decoded
    std::string m_converted; // a value turned into UTF-8
    std::string m_scratch;   // a value unescaped
    std::string m_text;      // the information lines, one after the other
    std::string m_values;    // texts kept until finish()
    std::vector<GroupedValue> m_grouped;
    std::vector<PendingAddress> m_addresses;
    std::vector<GroupLabel> m_groupLabels;
    std::vector<std::string> m_name = std::vector<std::string>(5);
    std::vector<std::string> m_parts; // of an address
    std::string m_firstName;
    std::string m_formattedName;
    std::string m_org;
    bool m_orgIsName = false;
    std::vector<std::string> m_titles;
    int m_orgLine = -1;
    std::vector<TextSpan> m_infos; // in m_text
    std::vector<std::string_view> m_infoViews;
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
    ContactLineEmitter emitter;
    bool inCard = false;
    bool version3 = true;
    ExchangeCounts counts;
    std::string logical;
    Property property;
    std::string_view first;
    while (lines.next(first)) {
        if (first.empty() || isFoldBlank(first.front()))
            continue; // the rest of a value not used, or a stray blank line
        // The name is looked up once, in the first physical line; only a
        // name that runs on into a folded line is looked up again below.
        std::string_view group;
        size_t nameEnd = 0;
        property.kind = kindOf(nameOf(first, &group, &nameEnd));
        if (property.kind == Kind::Other) {
            // A picture or key runs over many folded lines: skipped unread.
            std::string_view skipped;
            while (isFolded(lines))
                lines.next(skipped);
            continue;
        }
        const bool nameWhole = nameEnd < std::min(first.size(), kMaxImportTextBytes);
        // A line whose name ends at its ":" has no parameters, no encoding.
        const bool mayBeQuotedPrintable = !nameWhole || first[nameEnd] != ':';
        assignUpper(property.group, group); // first is not valid past the next line
        bool whole = true;
        logical.assign(first.substr(0, kMaxImportTextBytes));
        if (mayBeQuotedPrintable && isQuotedPrintable(logical)) {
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
        if (!nameWhole) {
            property.kind = kindOf(nameOf(logical, &group));
            assignUpper(property.group, group);
        }

        if (!parseContentLine(logical, property))
            continue; // garbage
        if (property.kind == Kind::Begin) {
            if (EqualIgnoringAsciiCase(TrimmedView(property.value), "VCARD")) {
                // A BEGIN inside a card breaks it: the card so far is dropped.
                version3 = true;
                card.start(version3);
                inCard = true;
            }
        } else if (property.kind == Kind::End) {
            if (inCard && EqualIgnoringAsciiCase(TrimmedView(property.value), "VCARD")) {
                if (emitter.emit(card.finish(), onLine))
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
