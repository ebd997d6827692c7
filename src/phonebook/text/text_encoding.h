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

// UTF-16 (without its byte-order mark) to UTF-8; a lone surrogate or a
// dangling last byte becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

} // namespace telvox
