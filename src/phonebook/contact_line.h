// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace telvox {

inline constexpr int kContactFields = 21; // surname, first name, 19 information lines
inline constexpr int kMaxInfoLines = kContactFields - 2;

// Splits one contact line into exactly 21 fields (delimiter chosen per line:
// ";" else tab else ","), removing one outer pair of quotes per field.
std::array<std::string, kContactFields> SplitContactLine(std::string_view line);

// field with one more outer pair of quotes, apostrophes or parentheses
// around it where SplitContactLine would take a pair off it, so that the
// reader gives back exactly field; otherwise field unchanged.
std::string ProtectField(std::string_view field);

// The information lines the new-contact dialog files for its memo items:
// each item divided at every ";", as the reader would divide it, each part
// trimmed; blank parts give no line.
std::vector<std::string> MemoInfoLines(const std::vector<std::string>& items);

// Texts joined by ";" into fields of a contact line, each written so that
// SplitContactLine gives it back unchanged: a text that begins and ends with
// a pair of marks the reader removes gets one more pair. No text may hold ";".
std::string JoinContactFields(const std::vector<std::string>& texts);

} // namespace telvox
