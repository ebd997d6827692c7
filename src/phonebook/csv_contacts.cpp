// SPDX-License-Identifier: MIT
#include "csv_contacts.h"

#include "text.h"
#include "text_encoding.h"

#include <map>
#include <string>
#include <vector>

namespace telvox {

namespace {

// RFC 4180 records: fields between separators, a quoted field may hold the
// separator, line breaks and doubled quotes.
class CsvRecords
{
public:
    // The reader only views text, so the text passed in must outlive it; reading starts at the
    // first byte and moves forward only.
    CsvRecords(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    // Fills fields with the next record and returns true, or returns false once the text is used
    // up. A separator at the very end gives one more empty field, and a line with nothing on it
    // gives a record of one empty field. For example, `"x ""y""",z` followed by a line break gives
    // the two fields `x "y"` and `z`.
    bool next(std::vector<std::string>& fields)
    {
        fields.clear();
        // Empty text yields no record at all, and a text ending in a line break yields no empty
        // record after it.
        if (m_pos >= m_text.size())
            return false;
        std::string field;
        for (;;) {
            // A quote counts as opening a quoted part only when it is the field's first byte; a
            // quote later in an unquoted field is kept as text.
            if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                ++m_pos;
                for (;;) {
                    const size_t quote = m_text.find('"', m_pos);
                    // Without a closing quote, everything up to the end of the text becomes this
                    // one field, separators and line breaks included.
                    if (quote == std::string_view::npos) { // unterminated: the rest of the file
                        field.append(m_text.substr(m_pos));
                        m_pos = m_text.size();
                        break;
                    }
                    field.append(m_text.substr(m_pos, quote - m_pos));
                    m_pos = quote + 1;
                    // Two quotes in a row inside a quoted part stand for one quote and do not end
                    // it.
                    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                        field += '"';
                        ++m_pos;
                        continue;
                    }
                    break;
                }
            }
            // Unquoted text, or whatever follows a closing quote.
            while (m_pos < m_text.size() && m_text[m_pos] != m_separator && m_text[m_pos] != '\n') {
                // Carriage returns outside quotes are dropped, so CR LF line ends read the same as
                // LF. Inside quotes they are kept.
                if (m_text[m_pos] != '\r')
                    field += m_text[m_pos];
                ++m_pos;
            }
            // Each field is checked for UTF-8 on its own, so one file can mix UTF-8 fields with
            // Windows-1252 ones.
            fields.push_back(decoded(field));
            field.clear();
            if (m_pos >= m_text.size())
                return true;
            // The byte that ended the field is consumed here. A line break ends the record; a
            // separator goes round the loop for the next field.
            if (m_text[m_pos++] == '\n')
                return true;
        }
    }

private:
    static std::string decoded(const std::string& bytes)
    {
        // Bytes that already form valid UTF-8 are returned unchanged; any other byte string is
        // read as Windows-1252 and converted.
        if (IsValidUtf8(bytes))
            return bytes;
        std::string out;
        AppendWindows1252AsUtf8(out, bytes);
        return out;
    }

    std::string_view m_text;
    char m_separator;
    size_t m_pos = 0;
};

// What a column of a contacts export means to RecordReader. The eight address roles from Street to
// Formatted must stay together and in this order, because RecordReader::read indexes an eight-part
// vector by role minus Street.
enum class Role {
    Ignore,
    First,
    Middle,
    Last,
    Prefix,
    Suffix,
    Display,
    Org,
    Department,
    JobTitle,
    Phone,
    PhoneLabel, // the label of the telephone column of the same number
    Email,
    Web,
    Note,
    Birthday,
    BirthYear,
    BirthMonth,
    BirthDay,
    Street,
    Extended,
    PoBox,
    PostalCode,
    City,
    Region,
    Country,
    Formatted,
};

// How one header field is read: its role, the fixed label for a telephone column, and the group
// that keeps together the columns of one address or one Google telephone.
struct Column
{
    Role role = Role::Ignore;
    // Empty means the number is filed without a type label.
    std::string label; // Italian label of a telephone column
    // "w", "h" and "o" for Outlook and Thunderbird addresses; "g" plus the numbered head (e.g.
    // "gphone 1", "gaddress 2") for Google columns. Empty for columns that stand alone.
    std::string group; // which address, which numbered telephone
};

using ColumnTable = std::map<std::string, Column, std::less<>>;

// Assignment through operator[] means a name listed twice keeps the column given last. Where names
// repeat between the Outlook and Thunderbird sets ("home city", "home country"), the role and
// group are the same.
void addAddressColumns(ColumnTable& table, const std::string& group,
                       std::initializer_list<std::pair<std::string, Role>> names)
{
    for (const auto& [name, role] : names)
        table[name] = Column{role, {}, group};
}

// Column names in lower case as Outlook, Thunderbird and Google Contacts
// write them, in English and Italian.
const ColumnTable& knownColumns()
{
    // Built once, on first use, by the lambda; later calls return the same table. Keys must be
    // lower case and trimmed, since columnFor lowers and trims the header before looking it up.
    static const ColumnTable table = [] {
        ColumnTable t;
        const std::pair<const char*, Role> names[] = {
            {"first name", Role::First},
            {"given name", Role::First},
            {"nome", Role::First},
            {"middle name", Role::Middle},
            {"additional name", Role::Middle},
            {"secondo nome", Role::Middle},
            {"last name", Role::Last},
            {"family name", Role::Last},
            {"cognome", Role::Last},
            {"title", Role::Prefix},
            {"titolo", Role::Prefix},
            {"name prefix", Role::Prefix},
            {"suffix", Role::Suffix},
            {"name suffix", Role::Suffix},
            {"titolo accademico", Role::Suffix},
            {"display name", Role::Display},
            {"name", Role::Display},
            {"nome visualizzato", Role::Display},
            {"company", Role::Org},
            {"organization", Role::Org},
            {"organization name", Role::Org},
            {"organization 1 - name", Role::Org},
            {"società", Role::Org},
            {"organizzazione", Role::Org},
            {"department", Role::Department},
            {"organization department", Role::Department},
            {"organization 1 - department", Role::Department},
            {"reparto", Role::Department},
            {"job title", Role::JobTitle},
            {"organization title", Role::JobTitle},
            {"organization 1 - title", Role::JobTitle},
            {"posizione", Role::JobTitle},
            {"qualifica", Role::JobTitle},
            {"e-mail address", Role::Email},
            {"e-mail 2 address", Role::Email},
            {"e-mail 3 address", Role::Email},
            {"primary email", Role::Email},
            {"secondary email", Role::Email},
            {"indirizzo posta elettronica", Role::Email},
            {"indirizzo posta elettronica 2", Role::Email},
            {"indirizzo posta elettronica 3", Role::Email},
            {"email principale", Role::Email},
            {"email secondaria", Role::Email},
            {"indirizzo email principale", Role::Email},
            {"indirizzo email secondario", Role::Email},
            {"web page", Role::Web},
            {"web page 1", Role::Web},
            {"web page 2", Role::Web},
            {"pagina web", Role::Web},
            {"pagina web 1", Role::Web},
            {"pagina web 2", Role::Web},
            {"notes", Role::Note},
            {"note", Role::Note},
            {"birthday", Role::Birthday},
            {"compleanno", Role::Birthday},
            {"birth year", Role::BirthYear},
            {"anno di nascita", Role::BirthYear},
            {"birth month", Role::BirthMonth},
            {"mese di nascita", Role::BirthMonth},
            {"birth day", Role::BirthDay},
            {"giorno di nascita", Role::BirthDay},
        };
        // Plain columns have no group, so each one gives its own information line.
        for (const auto& [name, role] : names)
            t[name] = Column{role, {}, {}};

        // Telephone columns with the label put before their numbers; an empty label files the bare
        // number.
        const std::pair<const char*, const char*> phones[] = {
            {"business phone", "ufficio"},
            {"business phone 2", "ufficio"},
            {"home phone", "casa"},
            {"home phone 2", "casa"},
            {"mobile phone", "cell."},
            {"business fax", "fax ufficio"},
            {"home fax", "fax casa"},
            {"other fax", "fax"},
            {"other phone", ""},
            {"primary phone", ""},
            {"company main phone", "ufficio"},
            {"car phone", "auto"},
            {"pager", "cercapersone"},
            {"assistant's phone", "assistente"},
            {"callback", ""},
            {"isdn", "ISDN"},
            {"radio phone", ""},
            {"tty/tdd phone", ""},
            {"telex", "telex"},
            {"ufficio", "ufficio"},
            {"ufficio 2", "ufficio"},
            {"abitazione", "casa"},
            {"abitazione 2", "casa"},
            {"cellulare", "cell."},
            {"fax (uff.)", "fax ufficio"},
            {"fax (ab.)", "fax casa"},
            {"altro fax", "fax"},
            {"altro telefono", ""},
            {"telefono principale", ""},
            {"telefono principale società", "ufficio"},
            {"telefono auto", "auto"},
            {"cercapersone", "cercapersone"},
            {"telefono assistente", "assistente"},
            {"richiamata automatica", ""},
            {"radiotelefono", ""},
            {"telefono tty/tdd", ""},
            {"work phone", "ufficio"},
            {"fax number", "fax"},
            {"pager number", "cercapersone"},
            {"mobile number", "cell."},
            {"telefono ufficio", "ufficio"},
            {"telefono abitazione", "casa"},
            {"numero fax", "fax"},
            {"numero cercapersone", "cercapersone"},
            {"numero cellulare", "cell."},
        };
        // These have no group; the fixed label is used, not one read from a label column.
        for (const auto& [name, label] : phones)
            t[name] = Column{Role::Phone, label, {}};

        // Outlook (English): Business, Home, Other.
        for (const auto& [kind, group] : {std::pair{"business", "w"}, {"home", "h"}, {"other", "o"}}) {
            const std::string k = kind;
            addAddressColumns(t, group,
                              {{k + " street", Role::Street},
                               {k + " street 2", Role::Street},
                               {k + " street 3", Role::Street},
                               {k + " po box", Role::PoBox},
                               {k + " address po box", Role::PoBox},
                               {k + " postal code", Role::PostalCode},
                               {k + " city", Role::City},
                               {k + " state", Role::Region},
                               {k + " country/region", Role::Country},
                               {k + " country", Role::Country}});
        }
        // Outlook (Italian).
        for (const auto& [kind, group] : {std::pair{"(uff.)", "w"}, {"(ab.)", "h"}}) {
            const std::string k = kind;
            addAddressColumns(t, group,
                              {{"via " + k, Role::Street},
                               {"via " + k + " 2", Role::Street},
                               {"via " + k + " 3", Role::Street},
                               {"casella postale " + k, Role::PoBox},
                               {"cap " + k, Role::PostalCode},
                               {"città " + k, Role::City},
                               {"provincia " + k, Role::Region},
                               {"paese/area geografica " + k, Role::Country}});
        }
        // Italian Outlook's "other" address columns are named differently and have no kind to loop
        // over, so they are added on their own.
        addAddressColumns(t, "o",
                          {{"altra via", Role::Street},
                           {"altra via 2", Role::Street},
                           {"altra via 3", Role::Street},
                           {"altra casella postale", Role::PoBox},
                           {"altro cap", Role::PostalCode},
                           {"altra città", Role::City},
                           {"altra provincia", Role::Region},
                           {"altro paese/area geografica", Role::Country}});
        // Thunderbird (English and Italian): Home, Work.
        for (const auto& [kind, group] : {std::pair{"home", "h"}, {"work", "w"}}) {
            const std::string k = kind;
            addAddressColumns(t, group,
                              {{k + " address", Role::Street},
                               {k + " address 2", Role::Street},
                               {k + " city", Role::City},
                               {k + " state", Role::Region},
                               {k + " zipcode", Role::PostalCode},
                               {k + " country", Role::Country}});
        }
        for (const auto& [kind, group] : {std::pair{"abitazione", "h"}, {"ufficio", "w"}}) {
            const std::string k = kind;
            addAddressColumns(t, group,
                              {{"indirizzo " + k, Role::Street},
                               {"indirizzo " + k + " 2", Role::Street},
                               {"città " + k, Role::City},
                               {"provincia " + k, Role::Region},
                               {"cap " + k, Role::PostalCode},
                               {"paese " + k, Role::Country},
                               {"nazione " + k, Role::Country}});
        }
        return t;
    }();
    return table;
}

// Google Contacts numbers its repeated columns: "Phone 1 - Value",
// "Phone 1 - Label" (older exports "Type"), "Address 2 - City".
Column googleColumn(const std::string& name)
{
    // Example: "address 2 - city" gives head "address 2", part "city", kind "address" and group
    // "gaddress 2", so Role::City in that group. A name without " - ", or with no blank in its
    // head, is ignored.
    const size_t dash = name.find(" - ");
    if (dash == std::string::npos)
        return {};
    const std::string head = name.substr(0, dash);
    const std::string part = name.substr(dash + 3);
    const size_t blank = head.rfind(' ');
    if (blank == std::string::npos)
        return {};
    const std::string kind = head.substr(0, blank);
    // Keyed by the head with its number, so "Phone 1 - Value" and "Phone 1 - Label" share group
    // "gphone 1", but "Phone 2 - Value" does not.
    const std::string group = "g" + head;
    if (kind == "phone") {
        if (part == "value")
            return {Role::Phone, {}, group};
        if (part == "label" || part == "type")
            return {Role::PhoneLabel, {}, group};
    } else if (kind == "e-mail" && part == "value") {
        // E-mail and website values need no pairing, so they get no group and each value becomes
        // its own line.
        return {Role::Email, {}, {}};
    } else if (kind == "website" && part == "value") {
        return {Role::Web, {}, {}};
    } else if (kind == "address") {
        const std::pair<const char*, Role> parts[] = {
            {"street", Role::Street},   {"extended address", Role::Extended},
            {"po box", Role::PoBox},    {"postal code", Role::PostalCode},
            {"city", Role::City},       {"region", Role::Region},
            {"country", Role::Country}, {"formatted", Role::Formatted},
        };
        for (const auto& [text, role] : parts) {
            if (part == text)
                return {role, {}, group};
        }
    }
    return {};
}

// The fixed table wins; only names not found there are tried against Google's numbered pattern.
// Anything else gives Role::Ignore.
Column columnFor(std::string_view header)
{
    const std::string name = AsciiLower(Trim(header));
    const ColumnTable& table = knownColumns();
    const auto found = table.find(name);
    if (found != table.end())
        return found->second;
    return googleColumn(name);
}

// Fewer known columns than this and the first record is not taken as an export header.
constexpr int kMinKnownColumns = 4;

bool isName(Role role)
{
    return role == Role::First || role == Role::Last || role == Role::Display;
}

// The columns of a header record, or nothing when it is not a contacts header.
std::optional<std::vector<Column>> headerColumns(const std::vector<std::string>& header)
{
    // A short list with a line of titles of its own ("Cognome;Nome;Tel.")
    // stays a list: its columns might not all be known, and an unknown
    // column would be lost. The exports of the contact programs have many
    // columns, most of them known.
    std::vector<Column> columns;
    // Header fields that are not blank are counted as titled, and fields with a role other than
    // Ignore as known. Example: "Cognome;Nome;Tel." has three titled fields and two known ones,
    // which is under four, so it stays a list. An export with 90 titled fields and 60 known ones
    // passes, since 120 is at least 90.
    int known = 0;
    int titled = 0;
    bool name = false;
    for (const std::string& field : header) {
        columns.push_back(columnFor(field));
        if (!IsBlank(field))
            ++titled;
        if (columns.back().role != Role::Ignore) {
            ++known;
            name = name || isName(columns.back().role);
        }
    }
    // All three must hold: a name column (first, last or display), at least kMinKnownColumns known
    // columns, and known columns making up at least half of the titled ones.
    if (!name || known < kMinKnownColumns || 2 * known < titled)
        return std::nullopt;
    return columns;
}

// Google writes several values of one cell as "a ::: b".
std::vector<std::string> cellValues(const std::string& cell)
{
    // Each piece is trimmed. Empty pieces stay in the list, as in " ::: b", which gives "" and
    // "b"; EmitContactLines leaves out the blank information lines they become.
    std::vector<std::string> values;
    size_t start = 0;
    for (;;) {
        const size_t sep = cell.find(" ::: ", start);
        values.push_back(Trim(cell.substr(start, sep == std::string::npos ? std::string::npos : sep - start)));
        if (sep == std::string::npos)
            return values;
        // Skips the five bytes of " ::: ".
        start = sep + 5;
    }
}

// The Italian label for a telephone label Google writes ("* Mobile",
// "Work Fax"); a label of the user's own stays as written.
std::string googlePhoneLabel(const std::string& label)
{
    // The "* " that Google puts before a label is dropped. Example: "* Mobile" becomes the key
    // "mobile", which maps to "cell."; "main" and "other" map to an empty label.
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
    // A label not in the list keeps the case in which it was typed, only trimmed and without "* ".
    std::string own = Trim(label);
    if (own.starts_with("* "))
        own.erase(0, 2);
    return own;
}

// Example: {"", " Rossi ", "Srl"} with ", " gives "Rossi, Srl"; all blank parts give an empty
// string.
std::string join(const std::vector<std::string>& parts, std::string_view sep)
{
    std::string out;
    for (const std::string& part : parts) {
        const std::string t = Trim(part);
        if (t.empty())
            continue;
        if (!out.empty())
            out += sep;
        out += t;
    }
    return out;
}

// "3" becomes "03"; longer text, and the empty string, are returned as they are.
std::string twoDigits(const std::string& number)
{
    return number.size() == 1 ? "0" + number : number;
}

// A birthday written "1980-03-12" becomes "12/03/1980"; other forms stay.
std::string birthdayText(const std::string& value)
{
    // Only the length and the two dashes are checked, not the digits; "1980-03-12" becomes
    // "12/03/1980".
    std::string t = Trim(value);
    if (t.size() == 10 && t[4] == '-' && t[7] == '-')
        return t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4);
    return t;
}

// Turns one data record into a ContactCard using the columns of the header. Only a reference to
// the columns is kept, so they must outlive the reader.
class RecordReader
{
public:
    explicit RecordReader(const std::vector<Column>& columns) : m_columns(columns) {}

    // Reads every cell whose column has a role and fills the names and information lines. Lines
    // built from several cells (organisation, birthday, each address) take their place at their
    // first cell and are written once all cells are read. Cells past the last column, and columns
    // past the record's end, are ignored.
    ContactCard read(const std::vector<std::string>& record)
    {
        std::string first, middle, last, prefix, suffix, display;
        std::string org, department, jobTitle, year, month, day;
        std::vector<std::string> infos;
        int orgSlot = -1;
        int birthdaySlot = -1;
        std::map<std::string, std::pair<int, std::vector<std::string>>> addresses; // group: slot, parts
        std::map<std::string, std::string> phoneLabels;

        // A first pass collects the telephone labels, so a label column placed after its value
        // column still labels the number.
        for (size_t i = 0; i < record.size() && i < m_columns.size(); ++i) {
            if (m_columns[i].role == Role::PhoneLabel)
                phoneLabels[m_columns[i].group] = googlePhoneLabel(record[i]);
        }
        // Reserves an empty information line the first time an index is used and stores its
        // position in index. Later calls with the same index do nothing.
        auto slot = [&infos](int& index) {
            if (index < 0) {
                index = static_cast<int>(infos.size());
                infos.emplace_back();
            }
        };

        for (size_t i = 0; i < record.size() && i < m_columns.size(); ++i) {
            const Column& column = m_columns[i];
            const std::string& cell = record[i];
            // Blank cells are skipped, so they reserve no line; an organisation or address made
            // only of blank cells gives no line.
            if (IsBlank(cell))
                continue;
            switch (column.role) {
            case Role::Ignore:
            case Role::PhoneLabel:
                break;
            case Role::First:
                first = cell;
                break;
            case Role::Middle:
                middle = cell;
                break;
            case Role::Last:
                last = cell;
                break;
            case Role::Prefix:
                prefix = cell;
                break;
            case Role::Suffix:
                suffix = cell;
                break;
            case Role::Display:
                display = cell;
                break;
            case Role::Org:
                org = cell;
                slot(orgSlot);
                break;
            case Role::Department:
                department = cell;
                slot(orgSlot);
                break;
            case Role::JobTitle:
                jobTitle = cell;
                slot(orgSlot);
                break;
            case Role::Phone: {
                // A Google number takes the label of its own group. When the group has no label
                // column, operator[] gives an empty label.
                const std::string label = column.group.empty() ? column.label : phoneLabels[column.group];
                for (const std::string& value : cellValues(cell))
                    infos.push_back(PhoneInfoLine(label, value));
                break;
            }
            case Role::Email:
            case Role::Web:
                for (const std::string& value : cellValues(cell))
                    infos.push_back(value);
                break;
            case Role::Note:
                infos.push_back(cell);
                break;
            case Role::Birthday:
                // Outlook writes "0/0/00" for no birthday.
                if (cell.find_first_of("123456789") != std::string::npos)
                    infos.push_back("Compleanno: " + birthdayText(cell));
                break;
            case Role::BirthYear:
                year = Trim(cell);
                slot(birthdaySlot);
                break;
            case Role::BirthMonth:
                month = twoDigits(Trim(cell));
                slot(birthdaySlot);
                break;
            case Role::BirthDay:
                day = twoDigits(Trim(cell));
                slot(birthdaySlot);
                break;
            case Role::Street:
            case Role::Extended:
            case Role::PoBox:
            case Role::PostalCode:
            case Role::City:
            case Role::Region:
            case Role::Country:
            case Role::Formatted: {
                // One entry per address group, made on its first non-blank part, with eight parts
                // indexed by role minus Street.
                auto [entry, added] = addresses.try_emplace(column.group, -1, std::vector<std::string>(8));
                slot(entry->second.first);
                // Several columns with the same part, such as "street", "street 2" and "street 3",
                // are joined with ", ".
                std::string& part =
                    entry->second.second[static_cast<size_t>(column.role) - static_cast<size_t>(Role::Street)];
                if (!part.empty())
                    part += ", ";
                part += cell;
                break;
            }
            }
        }

        // Each address fills the line reserved for it. The map order of the groups does not
        // matter, because each line already has its place.
        for (auto& [group, address] : addresses) {
            std::vector<std::string>& p = address.second;
            // street, extended, PO box, postal code, town, region, country;
            // Google's formatted text only when the parts are missing.
            std::string text = AddressInfoLine({p[0], p[1], p[2], p[3], p[4], p[5], p[6]});
            if (text.empty())
                text = AddressInfoLine({p[7]});
            // Google's formatted address is used only when the seven separate parts give no text.
            infos[static_cast<size_t>(address.first)] = text;
        }
        if (orgSlot >= 0)
            infos[static_cast<size_t>(orgSlot)] = join({org, department, jobTitle}, ", ");
        if (birthdaySlot >= 0)
            infos[static_cast<size_t>(birthdaySlot)] = "Compleanno: " + join({day, month, year}, "/");

        ContactCard card;
        card.surname = Trim(last);
        // The first name collects the prefix, given name, middle name and suffix, joined with
        // single spaces.
        card.firstName = join({prefix, first, middle, suffix}, " ");
        if (card.surname.empty() && card.firstName.empty()) {
            const std::string name = Trim(display);
            // With neither a surname nor a first name, the display name is split at its last blank
            // or tab: "Mario Rossi" gives surname "Rossi" and first name "Mario". A single word
            // becomes the surname.
            const size_t blank = name.find_last_of(" \t");
            if (blank == std::string::npos) {
                card.surname = name;
            } else {
                card.surname = name.substr(blank + 1);
                card.firstName = Trim(name.substr(0, blank));
            }
        }
        // With still no names, the organisation becomes the surname, and its line keeps only the
        // department and job title. When those are blank, that line is empty, and EmitContactLines
        // leaves it out.
        if (card.surname.empty() && card.firstName.empty() && orgSlot >= 0) {
            card.surname = Trim(org);
            if (!card.surname.empty())
                infos[static_cast<size_t>(orgSlot)] = join({department, jobTitle}, ", ");
        }
        // A card with only a first name files it as the surname, so "Mario" alone gives surname
        // "Mario" and no first name.
        if (card.surname.empty()) {
            card.surname = card.firstName;
            card.firstName.clear();
        }
        card.infoLines = std::move(infos);
        return card;
    }

private:
    const std::vector<Column>& m_columns;
};

} // namespace

// Returns nothing when the first record is not a contacts header under any separator; otherwise
// returns the number of cards filed. That number can be zero, as with a file holding only a
// header, and it still counts as read.
std::optional<size_t> ReadHeaderCsvContacts(std::string_view text, const ContactLineSink& onLine)
{
    // The separator is the one that makes the first record a known header.
    std::optional<std::vector<Column>> columns;
    char separator = ',';
    std::vector<std::string> record;
    // Separators are tried in the order comma, semicolon, tab, and the first that makes a header
    // wins. A separator missing from the line gives a single field, which can never pass
    // headerColumns.
    for (char candidate : {',', ';', '\t'}) {
        CsvRecords records(text, candidate);
        if (records.next(record)) {
            columns = headerColumns(record);
            if (columns) {
                separator = candidate;
                break;
            }
        }
    }
    if (!columns)
        return std::nullopt;

    // A new reader starts again from the first byte with the chosen separator, so the header has
    // to be read once more and skipped.
    CsvRecords records(text, separator);
    records.next(record); // the header
    RecordReader reader(*columns);
    size_t filed = 0;
    while (records.next(record)) {
        // Records whose fields are all blank, such as empty lines or rows of bare separators, give
        // no card and are not counted.
        bool empty = true;
        for (const std::string& field : record)
            empty = empty && IsBlank(field);
        if (empty)
            continue;
        EmitContactLines(reader.read(record), onLine);
        ++filed;
    }
    return filed;
}

} // namespace telvox
