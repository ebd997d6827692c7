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

// The information text the new-contact dialog builds from its memo items:
// items joined by ";", quoted with '"' where they hold a byte 0..32, '"' or ';'.
std::string JoinInfoItems(const std::vector<std::string>& items);

} // namespace telvox
