// SPDX-License-Identifier: MIT
#include "phonebook/exchange/contact_card.h"

#include "phonebook/text/contact_line.h"
#include "phonebook/text/contact_text.h"
#include "phonebook/text/text.h"

#include <algorithm>

namespace telvox {

std::string ContactFieldText(std::string_view text)
{
    std::string out;
    AppendContactFieldText(out, text);
    return out;
}

void AppendContactFieldText(std::string& out, std::string_view text)
{
    const size_t at = out.size();
    if (text.find("\r\n") == std::string_view::npos) {
        // Byte for byte: copied whole, then mended where it stands.
        out.append(text);
        for (auto c = out.begin() + static_cast<std::ptrdiff_t>(at); c != out.end(); ++c) {
            if (static_cast<unsigned char>(*c) < 32 || *c == '\x7f')
                *c = ' ';
            else if (*c == ';')
                *c = ',';
        }
    } else {
        out.reserve(at + text.size());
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
    }
    // Trimmed where it stands, without a second copy.
    size_t end = out.size();
    while (end > at && IsBlankByte(out[end - 1]))
        --end;
    out.erase(end);
    size_t start = at;
    while (start < out.size() && IsBlankByte(out[start]))
        ++start;
    out.erase(at, start - at);
}

namespace {

// True when ContactFieldText gives back text unchanged: nearly every text
// an import reads, which then goes into its line without a copy of its own.
bool isFieldText(std::string_view text)
{
    if (!text.empty() && (IsBlankByte(text.front()) || IsBlankByte(text.back())))
        return false;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == '\x7f' || c == ';')
            return false;
    }
    return true;
}

// text shortened to at most size bytes, never inside a UTF-8 character,
// without the blanks the cut leaves at its end.
std::string_view cutText(std::string_view text, size_t size)
{
    if (text.size() <= size)
        return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    text = text.substr(0, size);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

// The length of the first contact line of these names and information
// lines, written in scratch.
size_t lineSize(std::string_view surname, std::string_view firstName, std::span<const std::string_view> infos,
                std::string& scratch)
{
    scratch.clear();
    AppendContactLines(scratch, surname, firstName, infos, NameFields::Exact, "\n");
    return scratch.find('\n');
}

// Shortens the longest of infos, one at a time, until their line fits.
bool fitLine(std::string_view surname, std::string_view firstName, std::span<std::string_view> infos,
             std::string& scratch)
{
    // A quick bound first: each field costs its delimiter and, at most, a
    // pair of quotes more.
    size_t bound = surname.size() + firstName.size() + 6;
    for (const std::string_view info : infos)
        bound += info.size() + 3;
    if (bound <= kMaxImportedLineBytes)
        return false;
    for (size_t size = lineSize(surname, firstName, infos, scratch); size > kMaxImportedLineBytes;
         size = lineSize(surname, firstName, infos, scratch)) {
        std::string_view& longest = *std::max_element(
            infos.begin(), infos.end(), [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
        const size_t excess = size - kMaxImportedLineBytes;
        longest = cutText(longest, std::max(longest.size() > excess ? longest.size() - excess : 0, longest.size() / 2));
        if (longest.empty())
            longest = "?"; // never reached with names of a quarter line; keeps the fields in place
    }
    return true;
}

} // namespace

bool EmitContactLines(const ContactCard& card, const ContactLineSink& onLine)
{
    const std::vector<std::string_view> infos(card.infoLines.begin(), card.infoLines.end());
    ContactLineEmitter emitter;
    return emitter.emit({card.surname, card.firstName, infos}, onLine);
}

bool ContactLineEmitter::emit(const ContactCardView& card, const ContactLineSink& onLine)
{
    // A text ContactFieldText changes is kept in m_mended, which has room
    // for all of them from the start: the views of its strings stay valid.
    m_mended.clear();
    m_mended.reserve(card.infoLines.size() + 3);
    const auto field = [this](std::string_view text) -> std::string_view {
        if (isFieldText(text))
            return text;
        return m_mended.emplace_back(ContactFieldText(text));
    };

    bool shortened = false;
    std::string_view surname = field(card.surname);
    std::string_view firstName = field(card.firstName);
    for (std::string_view* name : {&surname, &firstName}) {
        if (name->size() > kMaxImportedLineBytes / 4) {
            *name = cutText(*name, kMaxImportedLineBytes / 4);
            shortened = true;
        }
    }
    // The reader takes a leading "?" for the file's own marker of the "?"
    // group and removes it: one more keeps the surname's own.
    if (surname.starts_with('?'))
        surname = m_mended.emplace_back("?").append(surname);

    m_infos.clear();
    for (const std::string_view info : card.infoLines) {
        const std::string_view text = field(info);
        if (!text.empty())
            m_infos.push_back(text);
    }
    // Each line of the contact carries the names and up to 19 information
    // lines, as the phone book file writes it.
    for (size_t start = 0; start < m_infos.size(); start += kMaxInfoLines) {
        const size_t count = std::min(m_infos.size() - start, static_cast<size_t>(kMaxInfoLines));
        if (fitLine(surname, firstName, std::span(m_infos).subspan(start, count), m_text))
            shortened = true;
    }

    // The lines written one after the other, each ended by a line feed,
    // which no field holds: one text for the whole card.
    m_text.clear();
    AppendContactLines(m_text, surname, firstName, m_infos, NameFields::Exact, "\n");
    std::string_view rest = m_text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        onLine(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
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
    const std::vector<std::string_view> views(parts.begin(), parts.end());
    std::string text;
    AppendAddressParts(text, views);
    return LabelledAddress(text, streetFormCounts);
}

void AppendAddressParts(std::string& out, std::span<const std::string_view> parts)
{
    const size_t at = out.size();
    for (const std::string_view part : parts) {
        const size_t before = out.size();
        if (before > at)
            out += ", ";
        const size_t cleanAt = out.size();
        AppendContactFieldText(out, part);
        if (out.size() == cleanAt)
            out.erase(before); // a blank part, left out with its separator
    }
}

std::string LabelledAddress(std::string_view text, bool streetFormCounts)
{
    if (text.empty() || IsAddressText(text) || (streetFormCounts && IsStreetAddressText(text)))
        return std::string(text);
    return "Indirizzo: " + std::string(text);
}

std::string PhoneInfoLine(std::string_view label, std::string_view number)
{
    std::string out;
    AppendPhoneInfoLine(out, label, number);
    return out;
}

void AppendPhoneInfoLine(std::string& out, std::string_view label, std::string_view number)
{
    const size_t at = out.size();
    AppendContactFieldText(out, number);
    const std::string_view clean = std::string_view(out).substr(at);
    if (label.empty() || clean.empty() || ContainsIgnoringAsciiCase(clean, label))
        return;
    out.insert(at, 1, ' ');
    out.insert(at, label);
}

std::string PhoneKindsLabel(const PhoneKinds& kinds)
{
    std::string label;
    if (kinds.fax)
        label = "fax";
    else if (kinds.cell)
        label = "cell.";
    else if (kinds.pager)
        label = "cercapersone";
    const char* place = kinds.home ? "casa" : kinds.work ? "ufficio" : nullptr;
    if (place != nullptr) {
        if (!label.empty())
            label += ' ';
        label += place;
    }
    return label;
}

DisplayNameParts SplitDisplayName(std::string_view display)
{
    const std::string_view name = TrimmedView(display);
    const size_t blank = name.find_last_of(" \t");
    if (blank == std::string_view::npos)
        return {name, {}};
    return {name.substr(blank + 1), TrimmedView(name.substr(0, blank))};
}

void SplitDisplayName(std::string_view display, ContactCard& card)
{
    const DisplayNameParts parts = SplitDisplayName(display);
    card.surname = parts.surname;
    if (!parts.firstName.empty())
        card.firstName = parts.firstName;
}

} // namespace telvox
