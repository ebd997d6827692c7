// SPDX-License-Identifier: MIT
#include "contact_card.h"

#include "contact_line.h"
#include "contact_text.h"
#include "text.h"

namespace telvox {

// Returns the text on one line: every control character becomes a blank, a CR LF only one, no ';'
// survives, and the ends are trimmed: "a\r\nb;c " gives "a b,c".
std::string ContactFieldText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // CR LF is one line break, one blank
        if (static_cast<unsigned char>(c) < 32 || c == '\x7f')
            out += ' ';
        else if (c == ';')
            out += ',';
        else
            out += c;
    }
    return Trim(out);
}

void EmitContactLines(const ContactCard& card, const ContactLineSink& onLine)
{
    // The reader takes a leading "?" for the file's own marker of the "?"
    // group and removes it: one more keeps the surname's own.
    std::string surname = ContactFieldText(card.surname);
    if (surname.starts_with('?'))
        surname.insert(0, 1, '?');

    std::vector<std::string> infos;
    infos.reserve(card.infoLines.size());
    for (const std::string& info : card.infoLines)
        infos.push_back(ContactFieldText(info));

    // Surname, first name and info lines are each cleaned before ContactLines builds the lines.
    for (const std::string& line : ContactLines(surname, ContactFieldText(card.firstName), infos, NameFields::Exact))
        onLine(line);
}

// Blank parts are skipped, so no separator is doubled: {" a ", "", "b"} with ", " gives "a, b".
std::string JoinNonBlank(const std::vector<std::string>& parts, std::string_view sep)
{
    std::string out;
    for (const std::string& part : parts) {
        const std::string_view text = TrimmedView(part);
        if (text.empty())
            continue;
        if (!out.empty())
            out += sep;
        out += text;
    }
    return out;
}

// Cleaned parts joined by ", "; text that IsAddressText already accepts, or empty text, is
// returned without the "Indirizzo: " label.
std::string AddressInfoLine(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) {
        const std::string clean = ContactFieldText(part);
        if (clean.empty())
            continue;
        if (!text.empty())
            text += ", ";
        text += clean;
    }
    if (text.empty() || IsAddressText(text))
        return text;
    return "Indirizzo: " + text;
}

// The label is put in front of the number unless it already appears in it, compared in ASCII lower
// case: "Casa" with "casa 123" stays "casa 123", "Cell" with "123" gives "Cell 123".
std::string PhoneInfoLine(std::string_view label, std::string_view number)
{
    std::string clean = ContactFieldText(number);
    if (label.empty() || clean.empty())
        return clean;
    if (AsciiLower(clean).find(AsciiLower(label)) != std::string::npos)
        return clean;
    return std::string(label) + " " + clean;
}

} // namespace telvox
