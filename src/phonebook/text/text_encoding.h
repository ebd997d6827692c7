// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace telvox {

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// Appends bytes read as Windows-1252 to out as UTF-8. The five bytes that
// code page leaves undefined become the C1 controls of the same value, as
// Windows itself converts them.
void AppendWindows1252AsUtf8(std::string& out, std::string_view bytes);

// A line or field of a file as UTF-8: the bytes as they are when they are
// valid UTF-8, else read as Windows-1252 (files written on the original
// platform). The view is of bytes itself or of scratch.
std::string_view Utf8OrWindows1252(std::string_view bytes, std::string& scratch);
std::string Utf8OrWindows1252(std::string bytes);

// The byte-order mark a file starts with, if any, and its length in bytes.
enum class ByteOrderMark { None, Utf8, Utf16LittleEndian, Utf16BigEndian };
ByteOrderMark FindByteOrderMark(std::string_view start);
size_t ByteOrderMarkSize(ByteOrderMark mark);

// UTF-16 (without its byte-order mark) to UTF-8; a lone surrogate or a
// dangling last byte becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

} // namespace telvox
