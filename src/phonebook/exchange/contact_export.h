// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace telvox {

class PhoneBook;

enum class ExportFormat {
    VCard,        // vCard 3.0
    PhoneBookCsv, // the phone book's own file format
};

// True when file is the phone book in bookDir or one of its numbered backups
// (by name, or by being the same file under another name).
bool IsPhoneBookFile(const std::filesystem::path& file, const std::filesystem::path& bookDir);

// Writes book to file in format, safely (a temporary file renamed into
// place). Returns false, writing nothing, when file is the phone book itself
// or one of its backups. Throws std::system_error when writing fails; file is
// then left as it was.
bool ExportContacts(const PhoneBook& book, const std::filesystem::path& file, ExportFormat format,
                    const std::filesystem::path& bookDir);

} // namespace telvox
