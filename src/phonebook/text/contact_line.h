// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvox {

inline constexpr int kContactFields = 21; // surname, first name, 19 information lines
inline constexpr int kMaxInfoLines = kContactFields - 2;

// Splits one contact line into exactly 21 fields (delimiter chosen per line:
// ";" else tab else ","), removing one outer pair of quotes per field.
std::array<std::string, kContactFields> SplitContactLine(std::string_view line);
// The same into fields, whose strings keep their room from line to line.
void SplitContactLine(std::string_view line, std::array<std::string, kContactFields>& fields);

// field with one more outer pair of quotes, apostrophes or parentheses
// around it where SplitContactLine would take a pair off it, so that the
// reader gives back exactly field; otherwise field unchanged.
std::string ProtectField(std::string_view field);

// The information lines the new-contact dialog files for its memo items:
// each item divided at every ";", as the reader would divide it, each part
// trimmed; blank parts give no line.
std::vector<std::string> MemoInfoLines(const std::vector<std::string>& items);

// How a contact's surname and first name go into its lines.
enum class NameFields {
    // Written so that the reader gives back exactly these texts, as the
    // file keeps the tree's names.
    Exact,
    // As the user typed them: the reader takes an outer pair of quote marks
    // off and a ";" divides a name, as it does in any file.
    AsTyped,
};

// Appends to out the contact lines that hand one contact to the reader,
// each followed by lineEnd: the surname, the first name and the information
// texts. An information text is divided at every ";", as the reader divides
// it; a blank part gives no field, a line feed in a part is written as a
// blank, and each part is written so that the reader gives it back
// unchanged. A line carries at most 21 fields (a ";" in a name counts as one
// more): further information goes on further lines of the same names, which
// the reader merges back into the one contact in order. There is always at
// least one line.
void AppendContactLines(std::string& out, std::string_view surname, std::string_view firstName,
                        std::span<const std::string_view> infoTexts, NameFields names, std::string_view lineEnd);

// The same contact lines as separate texts, without line ends.
std::vector<std::string> ContactLines(std::string_view surname, std::string_view firstName,
                                      const std::vector<std::string>& infoTexts, NameFields names);

} // namespace telvox
