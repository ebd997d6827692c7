// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace telvox {

class PhoneBook;

// The largest file an import reads. The import holds one card or record at a
// time, but what it reads goes into the tree: a bound well above the
// exports of a personal address book (100,000 cards, each with a photo, make
// some hundreds of megabytes; pictures are skipped) and well below what the
// tree of a text that size would take of the memory.
inline constexpr std::uintmax_t kMaxImportFileBytes = std::uintmax_t{1} << 30;

// What an import came to.
struct ImportResult
{
    std::string message; // what the user must be told (Italian, "\n" breaks lines); empty when nothing
};

// The import of a file chosen by the user: a vCard file, a CSV file with the
// header row of a contacts export, or else a list of contact lines as the
// phone book file holds them. Everything goes into book in one batch; a read
// error stops it silently, keeping what was added. A file larger than
// kMaxImportFileBytes is refused before it is read; a text longer than a line
// of the phone book file holds is shortened so that the book keeps it whole.
// Both are told in the result.
ImportResult ImportContacts(PhoneBook& book, const std::filesystem::path& file);

} // namespace telvox
