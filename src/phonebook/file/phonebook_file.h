// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/file/contact_file_reader.h"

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

// What the first-activation load did.
struct LoadResult
{
    bool modified = false;   // Modified must be set: a merge, or the sample contact
    bool unreadable = false; // rubrica.csv is there but could not be read: the tree is empty
    bool notRegular = false; // rubrica.csv is a folder, FIFO, device...: never read nor replaced
    std::string message;     // what the user must be told (Italian, "\n" breaks lines); empty when nothing
};

// The first-activation load: reads `dir`/rubrica.csv into book. When it is
// missing, the newest complete copy (a save's finished temporary file or a
// numbered backup) is put back in its place and read; without one, an empty
// rubrica.csv is created and the sample contact filed.
LoadResult LoadPhoneBook(PhoneBook& book, const std::filesystem::path& dir);

// Adds every non-empty line of file to book in one batch. Returns true when
// any line merged into an existing contact. Errors stop it silently.
// Lines are cut a little short of kMaxLineBytes, so that a save writes each
// whole; linesCut, when given, receives the number of lines cut.
bool ImportContactLines(PhoneBook& book, const std::filesystem::path& file, int* linesCut = nullptr);
// The same from a regular file already open for reading, from where its
// offset stands; the descriptor stays open.
bool ImportContactLines(PhoneBook& book, int fd, int* linesCut = nullptr);

// The text of the phone book file for book, lines ending in CR LF.
// sizeHint, the size the text is likely to have (that of the file it
// replaces), lets it be built in one buffer reserved up front.
std::string PhoneBookFileText(const PhoneBook& book, size_t sizeHint = 0);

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

// The steps of a save, in the order they are done.
enum class SaveStep {
    TempWritten,  // the new content is on disk under a temporary name
    TempComplete, // ... and renamed to the name that marks it complete
    BackupMade,   // rubrica.csv is linked (or copied) to the first free backup
    Replaced,     // the new file has taken the place of rubrica.csv
    FolderSynced, // the folder's entries are on disk
};

// Keeps rubrica.csv as the first free backup "rubrica.<n>" and puts the book
// in its place in one rename, so rubrica.csv exists at every moment. Returns
// 2 when written; 0 when rubrica.csv is missing or not a regular file, or the
// backup could not be made (nothing touched). An I/O error after that is
// thrown, rubrica.csv left whole. sink is for tests (null writes real files);
// stepDone, when set, is called after each step.
int SavePhoneBook(const PhoneBook& book, const std::filesystem::path& dir, FileSink* sink = nullptr,
                  const std::function<void(SaveStep)>& stepDone = {});

} // namespace telvox
