// SPDX-License-Identifier: MIT
#include "vcard_writer.h"

#include "contact_text.h"
#include "phonebook.h"

#include <string_view>

namespace telvox {

namespace {

// Fold limit in bytes for the first physical line of a content line; each continuation line gets
// one byte less, because its leading blank counts towards the 75.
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
        // A CR directly followed by LF is dropped so that the LF alone writes the escape: "a\r\nb"
        // gives a\nb with one escape, not two; a lone CR still becomes an escape.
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
    // UTF-8 continuation bytes have the bit pattern 10xxxxxx, so masking the top two bits and
    // comparing with 0x80 finds them.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Appends one content line, folded: a line break and a blank every 75 bytes
// or a little less, so that no UTF-8 character is cut.
void appendLine(std::string& out, std::string_view line)
{
    size_t limit = kFoldAt;
    while (line.size() > limit) {
        size_t cut = limit;
        // Moves the cut back onto the first byte of a character: if byte 75 continues a two-byte
        // character that starts at byte 74, the cut becomes 74. It stops at 1, so each pass moves
        // at least one byte and the loop always ends.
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

void appendCard(std::string& out, const Node& surname, const Node& firstName)
{
    appendLine(out, "BEGIN:VCARD");
    appendLine(out, "VERSION:3.0");
    const std::string surnameText(surname.text());
    const std::string firstNameText(firstName.text());
    // N holds family;given;additional;prefix;suffix, so the surname goes first and the last three
    // components stay empty.
    appendLine(out, "N:" + escaped(surnameText) + ";" + escaped(firstNameText) + ";;;");
    // A first name of "?" leaves FN as the surname alone; otherwise FN is "First Surname".
    const std::string formatted = firstNameText == "?" ? surnameText : firstNameText + " " + surnameText;
    appendLine(out, "FN:" + escaped(formatted));
    for (const auto& info : firstName.children()) {
        const std::string_view text = info->text();
        const std::string value = escaped(text);
        // The property is chosen from the kind InfoImageIndex gives for the line's text; any kind
        // without a case here is written as a NOTE.
        switch (InfoImageIndex(text)) {
        case ImgPhone:
            appendLine(out, "TEL:" + value);
            break;
        case ImgFax:
            appendLine(out, "TEL;TYPE=fax:" + value);
            break;
        case ImgEmail:
        case ImgPhoneEmail:
            appendLine(out, "EMAIL:" + value);
            break;
        case ImgLink:
            appendLine(out, "URL:" + value);
            break;
        case ImgAddress:
            // The whole text goes into the third ADR component, the street, with the other six
            // left empty.
            appendLine(out, "ADR:;;" + value + ";;;;");
            break;
        default:
            appendLine(out, "NOTE:" + value);
            break;
        }
    }
    appendLine(out, "END:VCARD");
}

} // namespace

std::string VCardText(const PhoneBook& book)
{
    std::string out;
    // The tree runs root, group, surname, first name; only first names become cards, so a surname
    // without first names writes nothing.
    for (const auto& group : book.root()->children()) {
        for (const auto& surname : group->children()) {
            for (const auto& firstName : surname->children())
                appendCard(out, *surname, *firstName);
        }
    }
    return out;
}

} // namespace telvox
