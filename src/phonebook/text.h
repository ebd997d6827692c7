// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace telvox {

// Byte rules shared by the phone book: trimming removes bytes 0..32 at both
// ends; case changes touch only the ASCII letters.
std::string Trim(std::string_view text);
bool IsBlank(std::string_view text);
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

} // namespace telvox
