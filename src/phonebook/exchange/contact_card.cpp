// SPDX-License-Identifier: MIT
#include "phonebook/exchange/contact_card.h"

#include "phonebook/text/contact_line.h"
#include "phonebook/text/contact_text.h"
#include "phonebook/text/text.h"

#include <algorithm>
#include <iterator>

namespace telvox {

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

namespace {

// Shortens text to at most size bytes, never inside a UTF-8 character, and
// takes off the blanks the cut leaves at its end.
void cutText(std::string& text, size_t size)
{
    if (text.size() <= size)
        return;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    text.erase(size);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.pop_back();
}

// The length of the contact line of these names and information lines.
size_t lineSize(const std::string& surname, const std::string& firstName, const std::vector<std::string>& infos)
{
    return ContactLines(surname, firstName, infos, NameFields::Exact).front().size();
}

// Shortens the longest of infos, one at a time, until their line fits.
bool fitLine(const std::string& surname, const std::string& firstName, std::vector<std::string>& infos)
{
    // A quick bound first: each field costs its delimiter and, at most, a
    // pair of quotes more.
    size_t bound = surname.size() + firstName.size() + 6;
    for (const std::string& info : infos)
        bound += info.size() + 3;
    if (bound <= kMaxImportedLineBytes)
        return false;
    for (size_t size = lineSize(surname, firstName, infos); size > kMaxImportedLineBytes;
         size = lineSize(surname, firstName, infos)) {
        std::string& longest = *std::max_element(infos.begin(), infos.end(),
                                                 [](const auto& a, const auto& b) { return a.size() < b.size(); });
        const size_t excess = size - kMaxImportedLineBytes;
        cutText(longest, std::max(longest.size() > excess ? longest.size() - excess : 0, longest.size() / 2));
        if (longest.empty())
            longest = "?"; // never reached with names of a quarter line; keeps the fields in place
    }
    return true;
}

} // namespace

bool EmitContactLines(const ContactCard& card, const ContactLineSink& onLine)
{
    bool shortened = false;
    // The reader takes a leading "?" for the file's own marker of the "?"
    // group and removes it: one more keeps the surname's own.
    std::string surname = ContactFieldText(card.surname);
    std::string firstName = ContactFieldText(card.firstName);
    for (std::string* name : {&surname, &firstName}) {
        if (name->size() > kMaxImportedLineBytes / 4) {
            cutText(*name, kMaxImportedLineBytes / 4);
            shortened = true;
        }
    }
    if (surname.starts_with('?'))
        surname.insert(0, 1, '?');

    std::vector<std::string> infos;
    infos.reserve(card.infoLines.size());
    for (const std::string& info : card.infoLines) {
        std::string text = ContactFieldText(info);
        if (!text.empty())
            infos.push_back(std::move(text));
    }
    // Each line of the contact carries the names and up to 19 information
    // lines, as the phone book file writes it.
    for (size_t start = 0; start < infos.size(); start += kMaxInfoLines) {
        const size_t end = std::min(infos.size(), start + static_cast<size_t>(kMaxInfoLines));
        std::vector<std::string> chunk(std::make_move_iterator(infos.begin() + static_cast<std::ptrdiff_t>(start)),
                                       std::make_move_iterator(infos.begin() + static_cast<std::ptrdiff_t>(end)));
        if (fitLine(surname, firstName, chunk))
            shortened = true;
        std::move(chunk.begin(), chunk.end(), infos.begin() + static_cast<std::ptrdiff_t>(start));
    }

    for (const std::string& line : ContactLines(surname, firstName, infos, NameFields::Exact))
        onLine(line);
    return shortened;
}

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

std::string AddressInfoLine(const std::vector<std::string>& parts, bool streetFormCounts)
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
    if (text.empty() || IsAddressText(text) || (streetFormCounts && IsStreetAddressText(text)))
        return text;
    return "Indirizzo: " + text;
}

std::string PhoneInfoLine(std::string_view label, std::string_view number)
{
    std::string clean = ContactFieldText(number);
    if (label.empty() || clean.empty())
        return clean;
    if (AsciiLower(clean).find(AsciiLower(label)) != std::string::npos)
        return clean;
    return std::string(label) + " " + clean;
}

std::string PhoneKindsLabel(const PhoneKinds& kinds)
{
    std::vector<std::string> words;
    if (kinds.fax)
        words.emplace_back("fax");
    else if (kinds.cell)
        words.emplace_back("cell.");
    else if (kinds.pager)
        words.emplace_back("cercapersone");
    if (kinds.home)
        words.emplace_back("casa");
    else if (kinds.work)
        words.emplace_back("ufficio");
    return JoinNonBlank(words, " ");
}

void SplitDisplayName(std::string_view display, ContactCard& card)
{
    const std::string name = Trim(display);
    const size_t blank = name.find_last_of(" \t");
    if (blank == std::string::npos) {
        card.surname = name;
        return;
    }
    card.surname = name.substr(blank + 1);
    card.firstName = Trim(name.substr(0, blank));
}

} // namespace telvox
