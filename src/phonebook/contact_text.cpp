// SPDX-License-Identifier: MIT
#include "contact_text.h"

#include "text.h"

#include <array>

namespace telvox {

namespace {

constexpr std::array<std::string_view, 5> kLinkMarkers = {"http://", "file:", "ftp://", "https://", "mailto:"};

// Tried in this order, so a label written with a colon loses its colon too.
constexpr std::array<std::string_view, 5> kEmailLabels = {"email:", "email", "e-mail:", "e-mail", "mailto:"};

constexpr std::array<std::string_view, 20> kAddressKeywords = {
    "via",      "indirizzo", "piazza", "largo", "s.s.", "pza",     "p.za", "ind.", "zona", "localit",
    "contrada", "(aq)",      "(ch)",   "(mc)",  "(ap)", "palazzo", "(rm)", "(mi)", "(to)", "(na)"};

constexpr std::array<std::string_view, 8> kTitleKeywords = {"prof.", "professor", "dott.", "dot.",
                                                            "dr.",   "dottor",    "ing.",  "ingegner"};

constexpr std::string_view kFaxMarker = "FAX";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The 69 bytes an e-mail address may consist of once normalised.
bool isEmailByte(char c)
{
    return isLetter(c) || isDigit(c) || c == ',' || c == '-' || c == '.' || c == '<' || c == '>' || c == '@' ||
           c == '_';
}

template <size_t N> bool containsAny(std::string_view text, const std::array<std::string_view, N>& keywords)
{
    for (std::string_view keyword : keywords) {
        if (text.find(keyword) != std::string_view::npos)
            return true;
    }
    return false;
}

// Where `label` ends when it is written at the start of `text`, spaces between
// its characters allowed ("e-mail :" reads as "e-mail:"); npos when it is not.
size_t labelEndAtStart(std::string_view text, std::string_view label)
{
    size_t pos = 0;
    for (size_t i = 0; i < label.size(); ++i) {
        if (i > 0) {
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
        }
        if (pos >= text.size() || text[pos] != label[i])
            return std::string_view::npos;
        ++pos;
    }
    return pos;
}

// Where `label` begins when it is written at the end of `text`, spaces between
// its characters allowed; npos when it is not.
size_t labelStartAtEnd(std::string_view text, std::string_view label)
{
    size_t pos = text.size();
    for (size_t i = label.size(); i-- > 0;) {
        if (i + 1 < label.size()) {
            while (pos > 0 && text[pos - 1] == ' ')
                --pos;
        }
        if (pos == 0 || text[pos - 1] != label[i])
            return std::string_view::npos;
        --pos;
    }
    return pos;
}

// Removes at most one e-mail label from the lower-cased, trimmed text. A label
// counts only where it stands apart from the address: at the start, followed
// by a blank or ending in its own colon, or at the end, after a blank. Letters
// of a label inside the address ("emailuser@x.it", "myemail@x.it") are part
// of the address and stay.
std::string removeEmailLabel(std::string text)
{
    for (std::string_view label : kEmailLabels) {
        const size_t end = labelEndAtStart(text, label);
        if (end != std::string_view::npos && (label.back() == ':' || (end < text.size() && isBlankByte(text[end])))) {
            return Trim(std::string_view(text).substr(end));
        }
        const size_t start = labelStartAtEnd(text, label);
        if (start != std::string_view::npos && start > 0 && isBlankByte(text[start - 1]))
            return Trim(std::string_view(text).substr(0, start));
    }
    return text;
}

std::string removeSpaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

bool isEmailAddress(std::string_view s)
{
    bool hasAt = false;
    for (char c : s) {
        if (!isEmailByte(c))
            return false;
        hasAt = hasAt || c == '@';
    }
    if (!hasAt)
        return false;
    return isLetter(s.front()) || (s.front() == '<' && s.back() == '>');
}

} // namespace

std::string CleanDirectNumber(std::string_view text)
{
    std::string result;
    int digits = 0;
    int commas = 0;
    for (char c : text) {
        if (isDigit(c)) {
            result += c;
            ++digits;
        } else if (c == ',') {
            result += c;
            ++commas;
        }
    }
    // Commas are the modem's pause marks; more than four is not a number.
    if (digits == 0 || commas > 4)
        return {};
    return result;
}

std::string CleanTapiNumber(std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (isDigit(c))
            result += c;
    }
    return result;
}

bool IsPhoneText(std::string_view text)
{
    return !CleanDirectNumber(text).empty();
}

bool IsFaxText(std::string_view text)
{
    return IsPhoneText(text) && AsciiUpper(text).find(kFaxMarker) != std::string::npos;
}

bool IsEmailText(std::string& text)
{
    if (text.empty())
        return false;

    // A leading quoted display name is kept apart, in the case it was typed.
    std::string display;
    std::string s = text;
    if (text.front() == '"') {
        s.front() = ' ';
        const size_t close = s.find('"');
        if (close == std::string::npos) {
            s = Trim(s);
        } else if (close + 1 < s.size()) {
            display = s.substr(0, close + 1);
            s = Trim(std::string_view(s).substr(close + 1));
        }
    }

    // The label is looked for while the blanks that set it apart are still
    // there; only then are the spaces removed.
    s = Trim(removeSpaces(removeEmailLabel(AsciiLower(Trim(s)))));

    if (s.empty() || !isEmailAddress(s))
        return false;

    const std::string name = Trim(display);
    text = name.empty() ? s : "\"" + name + " " + s;
    return true;
}

bool IsWebText(std::string_view text)
{
    return containsAny(AsciiLower(Trim(text)), kLinkMarkers);
}

bool IsAddressText(std::string_view text)
{
    return containsAny(AsciiLower(text), kAddressKeywords);
}

int InfoImageIndex(std::string text)
{
    const bool email = IsEmailText(text);
    const bool phone = IsPhoneText(text);
    const bool address = IsAddressText(text);
    const bool fax = IsFaxText(text);
    if (IsWebText(text))
        return ImgLink;
    if (email && phone)
        return ImgPhoneEmail;
    if (email)
        return ImgEmail;
    if (fax)
        return ImgFax;
    if (address)
        return ImgAddress;
    if (phone)
        return ImgPhone;
    return ImgOther;
}

int NameImageIndex(std::string text)
{
    text = AsciiLower(Trim(text));
    if (containsAny(text, kTitleKeywords))
        return ImgTitle;
    const int image = InfoImageIndex(std::move(text));
    return image == ImgOther ? ImgPerson : image;
}

} // namespace telvox
