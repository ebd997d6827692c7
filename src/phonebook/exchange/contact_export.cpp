// SPDX-License-Identifier: MIT
#include "phonebook/exchange/contact_export.h"

#include "phonebook/exchange/vcard_writer.h"
#include "phonebook/file/phonebook_file.h"
#include "phonebook/tree/phonebook.h"

#include <algorithm>
#include <string>

namespace telvox {

namespace {

// "rubrica.csv" or "rubrica.<n>".
bool isPhoneBookName(const std::string& name)
{
    if (name == kPhoneBookFileName)
        return true;
    // A numbered backup is "rubrica." followed by at least one byte, all of them digits:
    // "rubrica.3" and "rubrica.12" match, "rubrica." and "rubrica.3a" do not; the comparison keeps
    // case.
    const std::string prefix = "rubrica.";
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool IsPhoneBookFile(const std::filesystem::path& file, const std::filesystem::path& bookDir)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Both paths are made absolute and weakly canonical, so that ".", ".." or a symbolic link in
    // an existing part of either path does not hide that the file lies in the book's directory.
    const fs::path target = fs::weakly_canonical(fs::absolute(file, error), error);
    const fs::path dir = fs::weakly_canonical(fs::absolute(bookDir, error), error);
    if (target.parent_path() == dir && isPhoneBookName(target.filename().string()))
        return true;
    // Another name for the same file: a link to the book or a backup.
    const fs::path book = dir / kPhoneBookFileName;
    // fs::equivalent is asked only when both files exist, so a hard link to the book under any
    // name in any directory is caught as well.
    return fs::exists(target, error) && fs::exists(book, error) && fs::equivalent(target, book, error);
}

bool ExportContacts(const PhoneBook& book, const std::filesystem::path& file, ExportFormat format,
                    const std::filesystem::path& bookDir)
{
    // The refusal comes before any text is built, so a refused export writes nothing at all.
    if (IsPhoneBookFile(file, bookDir))
        return false;
    // The whole book is rendered into one string before the file is touched.
    const std::string text = format == ExportFormat::VCard ? VCardText(book) : PhoneBookFileText(book);
    WriteFileReplacing(file, text);
    return true;
}

} // namespace telvox
