// SPDX-License-Identifier: MIT
#include "phonebook/exchange/csv_contacts.h"

#include "phonebook/exchange/csv_columns.h"

#include "phonebook/text/text.h"
#include "phonebook/text/text_encoding.h"

#include <map>
#include <string>
#include <vector>

namespace telvox {

namespace {

// Whether a record's text so far ends inside a quoted field, followed one
// line at a time as RFC 4180 reads it: a field that begins with a double
// quote runs to the quote that is not doubled, line breaks included.
class QuoteState
{
public:
    explicit QuoteState(char separator) : m_separator(separator) {}

    void feed(std::string_view line)
    {
        for (const char c : line) {
            if (m_quoted) {
                if (m_closing && c == '"') { // a doubled quote inside the field
                    m_closing = false;
                    continue;
                }
                if (!m_closing) {
                    m_closing = c == '"';
                    continue;
                }
                m_quoted = m_closing = false; // the field's closing quote was the one before
            }
            if (m_fieldStart && c == '"') {
                m_quoted = true;
                m_fieldStart = false;
                continue;
            }
            m_fieldStart = c == m_separator;
        }
        if (m_closing) // the quote at the end of the line closed the field
            m_quoted = m_closing = false;
        m_fieldStart = false;
    }

    bool open() const { return m_quoted; }

private:
    char m_separator;
    bool m_quoted = false;
    bool m_closing = false;
    bool m_fieldStart = true;
};

// The fields of one record's text.
void splitRecord(std::string_view text, char separator, std::vector<std::string>& fields)
{
    fields.clear();
    size_t pos = 0;
    std::string field;
    for (;;) {
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
            for (;;) {
                const size_t quote = text.find('"', pos);
                if (quote == std::string_view::npos) { // unterminated: the rest of the record
                    field.append(text.substr(pos));
                    pos = text.size();
                    break;
                }
                field.append(text.substr(pos, quote - pos));
                pos = quote + 1;
                if (pos < text.size() && text[pos] == '"') {
                    field += '"';
                    ++pos;
                    continue;
                }
                break;
            }
        }
        // Unquoted text, or whatever follows a closing quote.
        while (pos < text.size() && text[pos] != separator) {
            if (text[pos] != '\r')
                field += text[pos];
            ++pos;
        }
        fields.push_back(Utf8OrWindows1252(std::move(field)));
        field.clear();
        if (pos >= text.size())
            return;
        ++pos; // the separator
    }
}

// RFC 4180 records, one at a time: fields between separators, a quoted
// field may hold the separator, line breaks and doubled quotes.
class CsvRecords
{
public:
    CsvRecords(LineSource& lines, char separator) : m_lines(lines), m_separator(separator) {}

    bool next(std::vector<std::string>& fields)
    {
        std::string_view line;
        if (!m_lines.next(line))
            return false;
        QuoteState quotes(m_separator);
        m_record.assign(line.substr(0, kMaxImportTextBytes));
        quotes.feed(line);
        while (quotes.open() && m_lines.next(line)) {
            quotes.feed(line);
            if (m_record.size() + 1 + line.size() > kMaxImportTextBytes) {
                m_shortened = true; // read on to the record's end, keeping nothing more
                continue;
            }
            m_record += '\n';
            m_record += line;
        }
        if (line.size() > kMaxImportTextBytes)
            m_shortened = true;
        splitRecord(m_record, m_separator, fields);
        return true;
    }

    bool shortened() const { return m_shortened || m_lines.linesCut(); }

private:
    LineSource& m_lines;
    char m_separator;
    std::string m_record;
    bool m_shortened = false;
};

// The exports of the contact programs have many columns (Thunderbird 36,
// Google some 30, Outlook about 90), most of them known.
constexpr int kMinKnownColumns = 6;

bool isName(CsvRole role)
{
    return role == CsvRole::First || role == CsvRole::Last || role == CsvRole::Display;
}

// The columns of a header record, or nothing when it is not a contacts header.
std::optional<std::vector<CsvColumn>> headerColumns(const std::vector<std::string>& header)
{
    // A short list with a line of titles of its own ("Cognome;Nome;Tel.")
    // stays a list: its columns might not all be known, and an unknown
    // column would be lost.
    std::vector<CsvColumn> columns;
    int known = 0;
    int titled = 0;
    bool name = false;
    for (const std::string& field : header) {
        columns.push_back(CsvColumnFor(field));
        if (!IsBlank(field))
            ++titled;
        if (columns.back().role != CsvRole::Ignore) {
            ++known;
            name = name || isName(columns.back().role);
        }
    }
    if (!name || known < kMinKnownColumns || 2 * known < titled)
        return std::nullopt;
    return columns;
}

// Google writes several values of one cell as "a ::: b".
std::vector<std::string> cellValues(const std::string& cell)
{
    std::vector<std::string> values;
    size_t start = 0;
    for (;;) {
        const size_t sep = cell.find(" ::: ", start);
        values.push_back(Trim(cell.substr(start, sep == std::string::npos ? std::string::npos : sep - start)));
        if (sep == std::string::npos)
            return values;
        start = sep + 5;
    }
}

// The Italian label for a telephone label Google writes ("* Mobile",
// "Work Fax"); a label of the user's own stays as written.
std::string googlePhoneLabel(const std::string& label)
{
    std::string key = AsciiLower(Trim(label));
    if (key.starts_with("* "))
        key.erase(0, 2);
    const std::pair<const char*, const char*> labels[] = {
        {"mobile", "cell."},
        {"home", "casa"},
        {"work", "ufficio"},
        {"home fax", "fax casa"},
        {"work fax", "fax ufficio"},
        {"other fax", "fax"},
        {"pager", "cercapersone"},
        {"main", ""},
        {"other", ""},
    };
    for (const auto& [english, italian] : labels) {
        if (key == english)
            return italian;
    }
    std::string own = Trim(label);
    if (own.starts_with("* "))
        own.erase(0, 2);
    return own;
}

std::string twoDigits(const std::string& number)
{
    return number.size() == 1 ? "0" + number : number;
}

// A birthday written "1980-03-12" becomes "12/03/1980"; other forms stay.
std::string birthdayText(const std::string& value)
{
    std::string t = Trim(value);
    if (t.size() == 10 && t[4] == '-' && t[7] == '-')
        return t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4);
    return t;
}

class RecordReader
{
public:
    explicit RecordReader(const std::vector<CsvColumn>& columns) : m_columns(columns) {}

    ContactCard read(const std::vector<std::string>& record)
    {
        std::string first, middle, last, prefix, suffix, display;
        std::string org, department, jobTitle, year, month, day;
        std::vector<std::string> infos;
        int orgSlot = -1;
        int birthdaySlot = -1;
        std::map<std::string, std::pair<int, std::vector<std::string>>> addresses; // group: slot, parts
        std::map<std::string, std::string> phoneLabels;

        for (size_t i = 0; i < record.size() && i < m_columns.size(); ++i) {
            if (m_columns[i].role == CsvRole::PhoneLabel)
                phoneLabels[m_columns[i].group] = googlePhoneLabel(record[i]);
        }
        auto slot = [&infos](int& index) {
            if (index < 0) {
                index = static_cast<int>(infos.size());
                infos.emplace_back();
            }
        };

        for (size_t i = 0; i < record.size() && i < m_columns.size(); ++i) {
            const CsvColumn& column = m_columns[i];
            const std::string& cell = record[i];
            if (IsBlank(cell))
                continue;
            switch (column.role) {
            case CsvRole::Ignore:
            case CsvRole::PhoneLabel:
                break;
            case CsvRole::First:
                first = cell;
                break;
            case CsvRole::Middle:
                middle = cell;
                break;
            case CsvRole::Last:
                last = cell;
                break;
            case CsvRole::Prefix:
                prefix = cell;
                break;
            case CsvRole::Suffix:
                suffix = cell;
                break;
            case CsvRole::Display:
                display = cell;
                break;
            case CsvRole::Org:
                org = cell;
                slot(orgSlot);
                break;
            case CsvRole::Department:
                department = cell;
                slot(orgSlot);
                break;
            case CsvRole::JobTitle:
                jobTitle = cell;
                slot(orgSlot);
                break;
            case CsvRole::Phone: {
                const std::string label = column.group.empty() ? column.label : phoneLabels[column.group];
                for (const std::string& value : cellValues(cell))
                    infos.push_back(PhoneInfoLine(label, value));
                break;
            }
            case CsvRole::Email:
            case CsvRole::Web:
                for (const std::string& value : cellValues(cell))
                    infos.push_back(value);
                break;
            case CsvRole::Note:
                infos.push_back(cell);
                break;
            case CsvRole::Birthday:
                // Outlook writes "0/0/00" for no birthday.
                if (cell.find_first_of("123456789") != std::string::npos)
                    infos.push_back("Compleanno: " + birthdayText(cell));
                break;
            case CsvRole::BirthYear:
                year = Trim(cell);
                slot(birthdaySlot);
                break;
            case CsvRole::BirthMonth:
                month = twoDigits(Trim(cell));
                slot(birthdaySlot);
                break;
            case CsvRole::BirthDay:
                day = twoDigits(Trim(cell));
                slot(birthdaySlot);
                break;
            case CsvRole::Street:
            case CsvRole::Extended:
            case CsvRole::PoBox:
            case CsvRole::PostalCode:
            case CsvRole::City:
            case CsvRole::Region:
            case CsvRole::Country:
            case CsvRole::Formatted: {
                auto [entry, added] = addresses.try_emplace(column.group, -1, std::vector<std::string>(8));
                slot(entry->second.first);
                std::string& part =
                    entry->second.second[static_cast<size_t>(column.role) - static_cast<size_t>(CsvRole::Street)];
                if (!part.empty())
                    part += ", ";
                part += cell;
                break;
            }
            }
        }

        for (auto& [group, address] : addresses) {
            std::vector<std::string>& p = address.second;
            // street, extended, PO box, postal code, town, region, country;
            // Google's formatted text only when the parts are missing.
            std::string text = AddressInfoLine({p[0], p[1], p[2], p[3], p[4], p[5], p[6]});
            if (text.empty())
                text = AddressInfoLine({p[7]});
            infos[static_cast<size_t>(address.first)] = text;
        }
        if (orgSlot >= 0)
            infos[static_cast<size_t>(orgSlot)] = JoinNonBlank({org, department, jobTitle}, ", ");
        if (birthdaySlot >= 0)
            infos[static_cast<size_t>(birthdaySlot)] = "Compleanno: " + JoinNonBlank({day, month, year}, "/");

        ContactCard card;
        card.surname = Trim(last);
        card.firstName = JoinNonBlank({prefix, first, middle, suffix}, " ");
        if (card.surname.empty() && card.firstName.empty())
            SplitDisplayName(display, card);
        if (card.surname.empty() && card.firstName.empty() && orgSlot >= 0) {
            card.surname = Trim(org);
            if (!card.surname.empty())
                infos[static_cast<size_t>(orgSlot)] = JoinNonBlank({department, jobTitle}, ", ");
        }
        if (card.surname.empty()) {
            card.surname = card.firstName;
            card.firstName.clear();
        }
        card.infoLines = std::move(infos);
        return card;
    }

private:
    const std::vector<CsvColumn>& m_columns;
};

} // namespace

std::optional<ExchangeCounts> ReadHeaderCsvContacts(std::string_view text, const ContactLineSink& onLine)
{
    TextLineSource lines(text);
    return ReadHeaderCsvContacts(lines, onLine);
}

std::optional<ExchangeCounts> ReadHeaderCsvContacts(LineSource& lines, const ContactLineSink& onLine)
{
    // The separator is the one that makes the first line a known header (a
    // header row never runs over two lines).
    std::string_view first;
    if (!lines.peek(first))
        return std::nullopt;
    std::optional<std::vector<CsvColumn>> columns;
    char separator = ',';
    std::vector<std::string> record;
    for (char candidate : {',', ';', '\t'}) {
        QuoteState quotes(candidate);
        quotes.feed(first);
        if (quotes.open())
            continue;
        splitRecord(first, candidate, record);
        columns = headerColumns(record);
        if (columns) {
            separator = candidate;
            break;
        }
    }
    if (!columns)
        return std::nullopt;

    CsvRecords records(lines, separator);
    records.next(record); // the header
    RecordReader reader(*columns);
    ExchangeCounts counts;
    while (records.next(record)) {
        bool empty = true;
        for (const std::string& field : record)
            empty = empty && IsBlank(field);
        if (empty)
            continue;
        if (EmitContactLines(reader.read(record), onLine))
            counts.shortened = true;
        ++counts.filed;
    }
    counts.shortened = counts.shortened || records.shortened();
    return counts;
}

} // namespace telvox
