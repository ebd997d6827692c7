// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace telvox {

class PhoneBook;

// The import of a file chosen by the user: a vCard file, a CSV file with the
// header row of a contacts export, or else a list of contact lines as the
// phone book file holds them. Everything goes into book in one batch; a read
// error stops it silently, keeping what was added.
void ImportContacts(PhoneBook& book, const std::filesystem::path& file);

} // namespace telvox
