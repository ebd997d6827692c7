// SPDX-License-Identifier: MIT
#include "phonebook/exchange/vcard_writer.h"

#include "phonebook/exchange/contact_card.h"
#include "phonebook/text/contact_text.h"
#include "phonebook/text/text.h"
#include "phonebook/tree/phonebook.h"

#include <algorithm>
#include <string_view>

namespace telvox {

namespace {

constexpr size_t kFoldAt = 75;

// Backslash escapes of a text value; a line break inside a text (pasted into
// a label) is written as one.
std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ',':
            out += "\\,";
            break;
        case ';':
            out += "\\;";
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n')
                break;
            out += "\\n";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Appends one content line, folded: a line break and a blank every 75 bytes
// or a little less, so that no UTF-8 character is cut.
void appendLine(std::string& out, std::string_view line)
{
    size_t limit = kFoldAt;
    while (line.size() > limit) {
        size_t cut = limit;
        while (cut > 1 && isContinuationByte(line[cut]))
            --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        limit = kFoldAt - 1; // the blank in front counts
    }
    out.append(line);
    out += "\r\n";
}

bool isBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// A line as the import files it (ContactFieldText): equal texts mean the
// import gives back exactly this line.
bool readsBackAs(std::string_view imported, std::string_view line)
{
    return imported == line && ContactFieldText(line) == line;
}

// The kinds a telephone line's own label names ("Cell.", "fax ufficio").
PhoneKinds kindsOfLabel(std::string_view label)
{
    PhoneKinds kinds;
    std::string words = AsciiLower(label);
    for (char& c : words) {
        if (c == '.' || c == ':' || c == ',' || c == '(' || c == ')' || c == '/' || c == '-')
            c = ' ';
    }
    size_t pos = 0;
    while (pos < words.size()) {
        const size_t end = std::min(words.find(' ', pos), words.size());
        const std::string_view word = std::string_view(words).substr(pos, end - pos);
        pos = end + 1;
        if (word == "fax" || word == "telefax")
            kinds.fax = true;
        else if (word == "cell" || word == "cellulare" || word == "mobile" || word == "telefonino" || word == "gsm")
            kinds.cell = true;
        else if (word == "cercapersone" || word == "pager")
            kinds.pager = true;
        else if (word == "casa" || word == "abitazione" || word == "ab" || word == "home" || word == "privato")
            kinds.home = true;
        else if (word == "ufficio" || word == "uff" || word == "lavoro" || word == "work")
            kinds.work = true;
    }
    return kinds;
}

std::string typeParameter(const PhoneKinds& kinds)
{
    std::string types;
    const auto add = [&types](bool on, const char* type) {
        if (!on)
            return;
        types += types.empty() ? ";TYPE=" : ",";
        types += type;
    };
    add(kinds.cell, "cell");
    add(kinds.pager, "pager");
    add(kinds.fax, "fax");
    add(kinds.home, "home");
    add(kinds.work, "work");
    return types;
}

// Where the number of a telephone line begins: its first digit or "+", or
// a "(" before one; the text before it is the line's label.
size_t numberStart(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsAsciiDigit(c) || c == '+')
            return i;
        if (c == '(' && i + 1 < text.size() && (IsAsciiDigit(text[i + 1]) || text[i + 1] == '+'))
            return i;
    }
    return text.size();
}

// The card being written: its content lines and the groups that tie a
// label to its value.
class CardWriter
{
public:
    explicit CardWriter(std::string& out) : m_out(out) {}

    // A telephone line: TEL with the number alone and the types its label
    // names. A label the import would not rebuild from those types ("Tel.",
    // "Cell." written so) goes with it as the value's own label, in a group,
    // so that the import gives back the line as it was.
    void phone(std::string_view text, bool fax)
    {
        const size_t start = numberStart(text);
        std::string_view label = text.substr(0, start);
        std::string_view number = text.substr(start);
        while (!label.empty() && isBlankByte(label.back()))
            label.remove_suffix(1);
        if (label.empty() || number.empty() || text.substr(label.size()) != " " + std::string(number)) {
            label = {};
            number = text; // written whole, as it cannot be parted and put together again
        }
        PhoneKinds kinds = kindsOfLabel(label);
        kinds.fax = kinds.fax || fax;
        if (label.empty() || readsBackAs(PhoneInfoLine(PhoneKindsLabel(kinds), number), text)) {
            if (!readsBackAs(PhoneInfoLine(PhoneKindsLabel(kinds), number), text))
                kinds = PhoneKinds{.fax = fax}; // a fax line always names "fax" itself
            appendLine(m_out, "TEL" + typeParameter(kinds) + ":" + escaped(number));
            return;
        }
        const std::string ownLabel(label);
        if (ownLabel.starts_with("_$!<") || !readsBackAs(PhoneInfoLine(ownLabel, number), text)) {
            appendLine(m_out, "TEL" + typeParameter(PhoneKinds{.fax = fax}) + ":" + escaped(text));
            return;
        }
        const std::string group = nextGroup();
        appendLine(m_out, group + ".TEL" + typeParameter(kinds) + ":" + escaped(number));
        appendLine(m_out, group + ".X-ABLabel:" + escaped(ownLabel));
    }

    // A birthday line, "Compleanno: 12/03/1980" or "Compleanno 12/03", as
    // BDAY (1980-03-12, --0312), or as a NOTE when its date is not one of
    // these; false when text is not a birthday line. A label other than the
    // import's own "Compleanno:" goes with it, as for a number.
    bool birthday(std::string_view text)
    {
        const size_t blank = text.find(' ');
        if (blank == std::string_view::npos)
            return false;
        const std::string label(text.substr(0, blank));
        const std::string_view date = text.substr(blank + 1);
        const std::string word = AsciiLower(label);
        if (word != "compleanno" && word != "compleanno:")
            return false;
        if (!readsBackAs(text, text))
            return false;
        const auto twoDigits = [](std::string_view t, size_t at, int low, int high) {
            if (!IsAsciiDigit(t[at]) || !IsAsciiDigit(t[at + 1]))
                return false;
            const int value = (t[at] - '0') * 10 + (t[at + 1] - '0');
            return value >= low && value <= high;
        };
        const bool dayMonth =
            date.size() >= 5 && twoDigits(date, 0, 1, 31) && date[2] == '/' && twoDigits(date, 3, 1, 12);
        std::string value;
        if (dayMonth && date.size() == 5) {
            value = "--" + std::string(date.substr(3, 2)) + std::string(date.substr(0, 2));
        } else if (dayMonth && date.size() == 10 && date[5] == '/' &&
                   std::all_of(date.begin() + 6, date.end(), [](char c) { return IsAsciiDigit(c); })) {
            value = std::string(date.substr(6, 4)) + "-" + std::string(date.substr(3, 2)) + "-" +
                    std::string(date.substr(0, 2));
        } else {
            // A birthday in words of its own is no number to call.
            appendLine(m_out, "NOTE:" + escaped(text));
            return true;
        }
        if (label == "Compleanno:") {
            appendLine(m_out, "BDAY:" + value);
        } else {
            const std::string group = nextGroup();
            appendLine(m_out, group + ".BDAY:" + value);
            appendLine(m_out, group + ".X-ABLabel:" + escaped(label));
        }
        return true;
    }

    // A postal address as ADR, the whole text as its street; the
    // "Indirizzo: " label the import puts on an address it would not know
    // for one is left out where the import puts it back.
    void address(std::string_view text)
    {
        constexpr std::string_view kLabel = "Indirizzo: ";
        std::string_view street = text;
        if (text.starts_with(kLabel) && AddressInfoLine({std::string(text.substr(kLabel.size()))}, true) == text)
            street.remove_prefix(kLabel.size());
        appendLine(m_out, "ADR:;;" + escaped(street) + ";;;;");
    }

private:
    std::string nextGroup() { return "item" + std::to_string(++m_groups); }

    std::string& m_out;
    int m_groups = 0;
};

void appendCard(std::string& out, const Node& surname, const Node& firstName)
{
    appendLine(out, "BEGIN:VCARD");
    appendLine(out, "VERSION:3.0");
    appendLine(out, "PRODID:" + std::string(kTelvoxProductId));
    const std::string surnameText(surname.text());
    const std::string firstNameText(firstName.text());
    appendLine(out, "N:" + escaped(surnameText) + ";" + escaped(firstNameText) + ";;;");
    const std::string formatted = firstNameText == "?" ? surnameText : firstNameText + " " + surnameText;
    appendLine(out, "FN:" + escaped(formatted));
    CardWriter card(out);
    for (const auto& info : firstName.children()) {
        const std::string_view text = info->text();
        const std::string value = escaped(text);
        switch (InfoImageIndex(text)) {
        case ImgPhone:
            // Digits alone make a line a telephone number: a birthday or a
            // street with its postal code is written as what it is.
            if (card.birthday(text))
                break;
            if (IsStreetAddressText(text))
                card.address(text);
            else
                card.phone(text, false);
            break;
        case ImgFax:
            card.phone(text, true);
            break;
        case ImgEmail:
        case ImgPhoneEmail:
            appendLine(out, "EMAIL:" + value);
            break;
        case ImgLink:
            appendLine(out, "URL:" + value);
            break;
        case ImgAddress:
            card.address(text);
            break;
        default:
            appendLine(out, "NOTE:" + value);
            break;
        }
    }
    appendLine(out, "END:VCARD");
}

} // namespace

std::string ContactVCardText(const Node& firstName)
{
    std::string out;
    appendCard(out, *firstName.parent(), firstName);
    return out;
}

std::string VCardText(const PhoneBook& book)
{
    std::string out;
    for (const auto& group : book.root()->children()) {
        for (const auto& surname : group->children()) {
            for (const auto& firstName : surname->children())
                appendCard(out, *surname, *firstName);
        }
    }
    return out;
}

} // namespace telvox
