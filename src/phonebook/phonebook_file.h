// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace telvox {

class PhoneBook;

inline constexpr const char* kPhoneBookFileName = "rubrica.csv";

// The built-in sample contact shown when a new phone book is created.
extern const char* const kSampleContactLine;

// Calls onLine for every line of the file (LF or CR LF ends a line, a lone CR
// is dropped, Ctrl-Z at a line start ends the file; each line decoded as
// UTF-8 or else Windows-1252, a UTF-8 BOM skipped, a UTF-16 file decoded).
// Empty lines are passed too. Returns false when the file could not be opened
// or read; the lines read before that were delivered.
bool ReadContactLines(const std::filesystem::path& file, const std::function<void(std::string_view)>& onLine);

// The first-activation load: reads `dir`/rubrica.csv into book, or, when it
// does not exist, creates it empty and files the sample contact.
// Returns true when Modified must be set (a merge, or the sample contact).
bool LoadPhoneBook(PhoneBook& book, const std::filesystem::path& dir);

// Adds every non-empty line of file to book in one batch. Returns true when
// any line merged into an existing contact. Errors stop it silently.
bool ImportContactLines(PhoneBook& book, const std::filesystem::path& file);

// The text of the phone book file for book, lines ending in CR LF.
std::string PhoneBookFileText(const PhoneBook& book);

// Where the new content is written before it is renamed into place.
class FileSink
{
public:
    virtual ~FileSink() = default;
    // Throws std::system_error (or std::ios_base::failure) on failure.
    virtual void write(const std::filesystem::path& file, std::string_view content) = 0;
};

// Writes content to file so that file is always either its old content or
// the new one: a temporary file beside it, flushed to disk, then renamed over
// it. Throws std::system_error on failure; file is then untouched.
void WriteFileReplacing(const std::filesystem::path& file, std::string_view content);

// Moves rubrica.csv to the first free backup "rubrica.<n>" and writes the
// book in its place. Returns 2 when written, 0 when rubrica.csv could not be
// moved (nothing touched). An I/O error after that is thrown; rubrica.csv is
// then left whole. sink is for tests; null writes real files.
int SavePhoneBook(const PhoneBook& book, const std::filesystem::path& dir, FileSink* sink = nullptr);

} // namespace telvox
