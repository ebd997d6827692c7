// SPDX-License-Identifier: MIT
#include "phonebook/text/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace telvox {
namespace {

// Tests the byte-level text helpers: UTF-8 validation, conversion of Windows-1252 and UTF-16 to
// UTF-8, the choice between UTF-8 and Windows-1252 for one line, and byte order mark detection.
// IsValidUtf8 refuses truncated, overlong, surrogate and out-of-range sequences and stray
// continuation bytes. Utf8OrWindows1252 keeps a valid line as it is and converts any other line as
// Windows-1252. FindByteOrderMark names the mark at the start, and ByteOrderMarkSize gives the
// bytes to skip for it.
TEST(TextEncoding, Utf8Validity)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"ascii", "Rossi", true},
        {"two and three bytes", "Citt\xC3\xA0 \xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x93\x9E", true},
        {"latin-1 byte", "Citt\xE0", false},
        {"truncated", "Citt\xC3", false},
        {"overlong", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"stray continuation", "\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    }
}

TEST(TextEncoding, Windows1252ToUtf8)
{
    std::string out;
    // A byte that Windows-1252 leaves undefined, such as 0x81, becomes the code point of the same
    // value rather than being dropped.
    AppendWindows1252AsUtf8(out, "Citt\xE0 \x80 \x93x\x94 \x81");
    EXPECT_EQ(out, "Citt\xC3\xA0 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xC2\x81");
}

TEST(TextEncoding, Utf16ToUtf8)
{
    // Each code unit is two bytes, low byte first here. The surrogate pair is joined into a single
    // four-byte UTF-8 sequence.
    const std::string le("R\0\xE0\0=\xD8\x1E\xDC", 8); // "Rà" and U+1F41E
    EXPECT_EQ(Utf16ToUtf8(le, false), "R\xC3\xA0\xF0\x9F\x90\x9E");
    const std::string be("\0R\0\xE0\xD8\x3D", 6); // lone high surrogate at the end
    // A high surrogate with no low one after it becomes U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(be, true), "R\xC3\xA0\xEF\xBF\xBD");
    // An odd trailing byte that cannot form a code unit also becomes U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(std::string("R\0x", 3), false), "R\xEF\xBF\xBD");
}

TEST(TextEncoding, ALineIsTakenAsUtf8WhenValidElseAsWindows1252)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string want;
    };
    const Case cases[] = {
        {"ascii", "Rossi", "Rossi"},
        {"utf-8", "Citt\xC3\xA0", "Citt\xC3\xA0"},
        {"windows-1252", "Citt\xE0 \x80", "Citt\xC3\xA0 \xE2\x82\xAC"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // scratch starts with leftover text, so the overload that takes a buffer must not carry it
        // into the result. Both overloads must agree.
        std::string scratch = "left over";
        EXPECT_EQ(Utf8OrWindows1252(c.bytes, scratch), c.want);
        EXPECT_EQ(Utf8OrWindows1252(std::string(c.bytes)), c.want);
    }
}

TEST(TextEncoding, ByteOrderMarks)
{
    struct Case
    {
        const char* name;
        std::string start;
        ByteOrderMark mark;
        size_t size;
    };
    // Only a complete mark counts: two of the three UTF-8 mark bytes give None and a size of 0.
    const Case cases[] = {
        {"utf-8", "\xEF\xBB\xBFRossi", ByteOrderMark::Utf8, 3},
        {"utf-16 little endian", std::string("\xFF\xFER\0", 4), ByteOrderMark::Utf16LittleEndian, 2},
        {"utf-16 big endian", std::string("\xFE\xFF\0R", 4), ByteOrderMark::Utf16BigEndian, 2},
        {"none", "Rossi", ByteOrderMark::None, 0},
        {"half a mark", "\xEF\xBB", ByteOrderMark::None, 0},
        {"empty", "", ByteOrderMark::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindByteOrderMark(c.start), c.mark);
        EXPECT_EQ(ByteOrderMarkSize(c.mark), c.size);
    }
}

} // namespace
} // namespace telvox
