// SPDX-License-Identifier: MIT
#include "phonebook/text/contact_text.h"

#include "phonebook/text/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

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

constexpr std::string_view kFaxMarker = "fax";

// The bytes an e-mail address may consist of once normalised: letters,
// digits and ",-.<>@_".
bool isEmailByte(char c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == ',' || c == '-' || c == '.' || c == '<' || c == '>' ||
           c == '@' || c == '_';
}

// What one pass over a text finds: its digits, pause commas and at signs,
// and which kinds of keyword it holds, A-Z and a-z taken as the same.
struct TextTraits
{
    int digits = 0;
    int commas = 0;
    bool atSign = false;
    bool link = false;
    bool address = false;
    bool faxMarker = false;
    bool title = false;

    bool phone() const { return digits > 0 && commas <= 4; }
};

enum class KeywordKind { Link, Address, Fax, Title };

struct Keyword
{
    std::string_view text;
    KeywordKind kind = KeywordKind::Link;
};

constexpr size_t kKeywordCount = kLinkMarkers.size() + kAddressKeywords.size() + 1 + kTitleKeywords.size();

constexpr std::array<Keyword, kKeywordCount> makeKeywords()
{
    std::array<Keyword, kKeywordCount> all{};
    size_t n = 0;
    for (std::string_view k : kLinkMarkers)
        all[n++] = {k, KeywordKind::Link};
    for (std::string_view k : kAddressKeywords)
        all[n++] = {k, KeywordKind::Address};
    all[n++] = {kFaxMarker, KeywordKind::Fax};
    for (std::string_view k : kTitleKeywords)
        all[n++] = {k, KeywordKind::Title};
    return all;
}

constexpr std::array<Keyword, kKeywordCount> kKeywords = makeKeywords();
static_assert(kKeywordCount <= 64, "one bit per keyword");

// For every byte, the keywords whose first (or second) byte it is, in
// either case. Every keyword has at least two bytes, so a place where a
// keyword may begin costs two look-ups, and most places end there.
constexpr std::array<uint64_t, 256> makeByteTable(size_t position)
{
    std::array<uint64_t, 256> table{};
    for (size_t i = 0; i < kKeywords.size(); ++i) {
        const char c = kKeywords[i].text[position];
        table[static_cast<unsigned char>(AsciiLower(c))] |= uint64_t{1} << i;
        table[static_cast<unsigned char>(AsciiUpper(c))] |= uint64_t{1} << i;
    }
    return table;
}

constexpr bool allKeywordsHaveTwoBytes()
{
    for (const Keyword& keyword : kKeywords) {
        if (keyword.text.size() < 2)
            return false;
    }
    return true;
}
static_assert(allKeywordsHaveTwoBytes());

constexpr std::array<uint64_t, 256> kFirstByte = makeByteTable(0);
constexpr std::array<uint64_t, 256> kSecondByte = makeByteTable(1);

// What a byte may tell, so that the many bytes that tell nothing cost one
// look-up.
enum ByteKind : uint8_t { PlainByte = 0, DigitByte = 1, CommaByte = 2, AtByte = 4, KeywordStart = 8 };

constexpr std::array<uint8_t, 256> makeByteKinds()
{
    std::array<uint8_t, 256> kinds{};
    for (size_t c = 0; c < kinds.size(); ++c) {
        const char byte = static_cast<char>(c);
        uint8_t kind = PlainByte;
        if (IsAsciiDigit(byte))
            kind = DigitByte;
        else if (byte == ',')
            kind = CommaByte;
        else if (byte == '@')
            kind = AtByte;
        if (kFirstByte[c] != 0)
            kind |= KeywordStart;
        kinds[c] = kind;
    }
    return kinds;
}

constexpr std::array<uint8_t, 256> kByteKinds = makeByteKinds();

// Whether keyword (lower-case ASCII) is written at `at`, in either case; its
// first two bytes are known to match.
bool keywordAt(std::string_view text, size_t at, std::string_view keyword)
{
    if (text.size() - at < keyword.size())
        return false;
    for (size_t i = 2; i < keyword.size(); ++i) {
        if (AsciiLower(text[at + i]) != keyword[i])
            return false;
    }
    return true;
}

TextTraits scanText(std::string_view text)
{
    TextTraits traits;
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const uint8_t kind = kByteKinds[c];
        if (kind == PlainByte)
            continue;
        if (kind == DigitByte) {
            ++traits.digits;
            continue;
        }
        if (kind == CommaByte) {
            ++traits.commas;
            continue;
        }
        if ((kind & AtByte) != 0)
            traits.atSign = true;
        if ((kind & KeywordStart) == 0 || i + 1 == size)
            continue;
        uint64_t candidates = kFirstByte[c];
        candidates &= kSecondByte[static_cast<unsigned char>(text[i + 1])];
        for (; candidates != 0; candidates &= candidates - 1) {
            const Keyword& keyword = kKeywords[static_cast<size_t>(std::countr_zero(candidates))];
            if (!keywordAt(text, i, keyword.text))
                continue;
            switch (keyword.kind) {
            case KeywordKind::Link:
                traits.link = true;
                break;
            case KeywordKind::Address:
                traits.address = true;
                break;
            case KeywordKind::Fax:
                traits.faxMarker = true;
                break;
            case KeywordKind::Title:
                traits.title = true;
                break;
            }
        }
    }
    return traits;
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
std::string_view removeEmailLabel(std::string_view text)
{
    for (std::string_view label : kEmailLabels) {
        const size_t end = labelEndAtStart(text, label);
        if (end != std::string_view::npos && (label.back() == ':' || (end < text.size() && IsBlankByte(text[end]))))
            return TrimmedView(text.substr(end));
        const size_t start = labelStartAtEnd(text, label);
        if (start != std::string_view::npos && start > 0 && IsBlankByte(text[start - 1]))
            return TrimmedView(text.substr(0, start));
    }
    return text;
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
    return IsAsciiLetter(s.front()) || (s.front() == '<' && s.back() == '>');
}

// The image of an e-mail address in its normal form.
int emailImage(const TextTraits& traits)
{
    if (traits.link)
        return ImgLink;
    return traits.phone() ? ImgPhoneEmail : ImgEmail;
}

// The information image of a text whose traits are known. Only a text with
// an at sign can be an e-mail address; that one is normalised on a copy and
// the rules then read the normal form.
int infoImage(std::string_view text, const TextTraits& traits)
{
    if (traits.atSign) {
        std::string normal(text);
        if (IsEmailText(normal))
            return emailImage(scanText(normal));
    }
    if (traits.link)
        return ImgLink;
    if (traits.faxMarker && traits.phone())
        return ImgFax;
    if (traits.address)
        return ImgAddress;
    if (traits.phone())
        return ImgPhone;
    return ImgOther;
}

} // namespace

std::string CleanDirectNumber(std::string_view text)
{
    std::string result;
    int digits = 0;
    int commas = 0;
    for (char c : text) {
        if (IsAsciiDigit(c)) {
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
        if (IsAsciiDigit(c))
            result += c;
    }
    return result;
}

bool IsPhoneText(std::string_view text)
{
    return scanText(text).phone();
}

bool IsFaxText(std::string_view text)
{
    const TextTraits traits = scanText(text);
    return traits.phone() && traits.faxMarker;
}

bool IsEmailText(std::string& text)
{
    if (text.empty())
        return false;

    // A leading quoted display name is kept apart, in the case it was typed.
    // A quote that is never closed, or closes at the very end, is dropped.
    std::string_view rest = text;
    std::string_view name;
    if (text.front() == '"') {
        const size_t close = text.find('"', 1);
        if (close != std::string::npos && close + 1 < text.size()) {
            name = TrimmedView(rest.substr(1, close));
            rest = rest.substr(close + 1);
        } else {
            rest = rest.substr(1);
        }
    }

    // The label is looked for while the blanks that set it apart are still
    // there; only then are the spaces removed, in place.
    std::string address = AsciiLower(TrimmedView(rest));
    const std::string_view unlabelled = removeEmailLabel(address);
    size_t length = 0;
    for (char c : unlabelled) {
        if (c != ' ')
            address[length++] = c;
    }
    address.resize(length);
    const std::string_view s = TrimmedView(address);

    if (s.empty() || !isEmailAddress(s))
        return false;

    if (name.empty()) {
        text.assign(s);
    } else {
        std::string normal;
        normal.reserve(name.size() + s.size() + 2);
        normal.append(1, '"').append(name).append(1, ' ').append(s);
        text = std::move(normal);
    }
    return true;
}

int NormaliseInfoText(std::string& text)
{
    const TextTraits traits = scanText(text);
    if (traits.atSign && IsEmailText(text))
        return emailImage(scanText(text));
    return infoImage(text, traits);
}

bool IsWebText(std::string_view text)
{
    return scanText(text).link;
}

bool IsAddressText(std::string_view text)
{
    return scanText(text).address;
}

bool IsStreetAddressText(std::string_view text)
{
    const auto isLetter = [](char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; };
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return false;
    const std::string_view head = TrimmedView(text.substr(0, comma));
    const std::string_view tail = TrimmedView(text.substr(comma + 1));
    // The street: words without digits, then the house number ("12", "12/A").
    const size_t blank = head.find_last_of(' ');
    if (blank == std::string_view::npos || !isLetter(head.front()))
        return false;
    const std::string_view street = head.substr(0, blank);
    const std::string_view number = head.substr(blank + 1);
    if (std::any_of(street.begin(), street.end(), [](char c) { return IsAsciiDigit(c); }))
        return false;
    size_t digits = 0;
    while (digits < number.size() && IsAsciiDigit(number[digits]))
        ++digits;
    if (digits == 0 || digits > 4 || number.size() - digits > 3)
        return false;
    // The postal code and the town.
    if (tail.size() < 7 || tail[5] != ' ' || !isLetter(tail[6]))
        return false;
    return std::all_of(tail.begin(), tail.begin() + 5, [](char c) { return IsAsciiDigit(c); });
}

int InfoImageIndex(std::string_view text)
{
    return infoImage(text, scanText(text));
}

int NameImageIndex(std::string_view text)
{
    const TextTraits traits = scanText(text);
    if (traits.title)
        return ImgTitle;
    // A name is read lower-cased and trimmed; that only matters to an e-mail
    // address, whose normal form comes from the text.
    const int image = traits.atSign ? infoImage(AsciiLower(Trim(text)), traits) : infoImage(text, traits);
    return image == ImgOther ? ImgPerson : image;
}

} // namespace telvox
