// SPDX-License-Identifier: MIT
#include "phonebook/text/text_encoding.h"

#include <cstdint>

namespace telvox {

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodes one code point as UTF-8 in 1 to 4 bytes chosen by its size; for example 0xE9 is below
// 0x800 and becomes 0xC3 0xA9 (0xC0 | 3, 0x80 | 0x29).
void appendCodePoint(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // overlong
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90; // overlong
            else if (c == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            // Reached by a continuation byte where a lead byte belongs, and by 0xC0, 0xC1 and
            // 0xF5..0xFF, which never start a valid sequence.
            return false;
        }
        // A sequence cut off by the end of the text fails.
        if (end - p < length)
            return false;
        // Only the second byte has a narrowed range; the later ones need just the 10xxxxxx form.
        if (p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

void AppendWindows1252AsUtf8(std::string& out, std::string_view bytes)
{
    // Each byte gives one to three UTF-8 bytes, so twice the input is only an estimate for the
    // reserve.
    out.reserve(out.size() + bytes.size() * 2);
    for (char ch : bytes) {
        // Bytes below 0x80 are copied, 0x80..0x9F go through the table, and 0xA0..0xFF stand for
        // the code point of the same value.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else if (c < 0xA0)
            appendCodePoint(out, kCp1252High[c - 0x80]);
        else
            appendCodePoint(out, c);
    }
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    // A trailing odd byte is not a unit; it becomes one U+FFFD after the loop.
    const size_t units = bytes.size() / 2;
    auto unitAt = [&](size_t i) -> char16_t {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    for (size_t i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        // A high surrogate followed by a low one gives one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char16_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                appendCodePoint(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // A surrogate half without its partner becomes U+FFFD rather than being encoded.
        if (unit >= 0xD800 && unit <= 0xDFFF)
            appendCodePoint(out, 0xFFFD);
        else
            appendCodePoint(out, unit);
    }
    if (bytes.size() % 2 != 0)
        appendCodePoint(out, 0xFFFD);
    return out;
}

// Valid UTF-8 comes back as the same view; otherwise the whole text, any UTF-8 sequences in it
// included, is read as Windows-1252 into scratch, and the result is valid only while scratch is
// unchanged.
std::string_view Utf8OrWindows1252(std::string_view bytes, std::string& scratch)
{
    if (IsValidUtf8(bytes))
        return bytes;
    scratch.clear();
    AppendWindows1252AsUtf8(scratch, bytes);
    return scratch;
}

// Takes the bytes by value, so valid UTF-8 is handed back without another conversion.
std::string Utf8OrWindows1252(std::string bytes)
{
    if (IsValidUtf8(bytes))
        return bytes;
    std::string out;
    AppendWindows1252AsUtf8(out, bytes);
    return out;
}

ByteOrderMark FindByteOrderMark(std::string_view start)
{
    // Checked in this order; a text starting with none of the three marks gives None.
    if (start.starts_with("\xFF\xFE"))
        return ByteOrderMark::Utf16LittleEndian;
    if (start.starts_with("\xFE\xFF"))
        return ByteOrderMark::Utf16BigEndian;
    if (start.starts_with("\xEF\xBB\xBF"))
        return ByteOrderMark::Utf8;
    return ByteOrderMark::None;
}

// The number of bytes the mark takes at the start of the text, to be skipped; 0 for None.
size_t ByteOrderMarkSize(ByteOrderMark mark)
{
    switch (mark) {
    case ByteOrderMark::Utf8:
        return 3;
    case ByteOrderMark::Utf16LittleEndian:
    case ByteOrderMark::Utf16BigEndian:
        return 2;
    case ByteOrderMark::None:
        break;
    }
    return 0;
}

} // namespace telvox
