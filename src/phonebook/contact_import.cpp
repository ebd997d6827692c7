// SPDX-License-Identifier: MIT
#include "contact_import.h"

#include "csv_contacts.h"
#include "phonebook.h"
#include "phonebook_file.h"
#include "text_encoding.h"
#include "vcard_reader.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace telvox {

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or nothing when it cannot be read (a folder, gone).
std::optional<std::string> readAll(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::unique_ptr<std::FILE, FileCloser> handle(std::fopen(file.c_str(), "rb"));
    if (!handle)
        return std::nullopt;
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, handle.get());
        content.append(buffer, got);
        if (got < sizeof buffer)
            break;
    }
    if (std::ferror(handle.get()))
        return std::nullopt;
    return content;
}

} // namespace

void ImportContacts(PhoneBook& book, const std::filesystem::path& file)
{
    const std::optional<std::string> content = readAll(file);
    if (!content)
        return;
    // UTF-16 files become UTF-8; a UTF-8 byte-order mark is skipped.
    std::string_view text = *content;
    std::string converted;
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        converted = Utf16ToUtf8(text.substr(2), text.starts_with("\xFE\xFF"));
        text = converted;
    } else if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    {
        PhoneBookBatch batch(book);
        const auto add = [&book](std::string_view line) { book.addContactLine(line); };
        try {
            if (LooksLikeVCard(text)) {
                ReadVCardContacts(text, add);
                return;
            }
            // A header row of a known contacts export is looked for in the
            // first record only.
            if (ReadHeaderCsvContacts(text, add))
                return;
        } catch (...) {
            return; // as with any import: what was added stays
        }
    }
    // Anything else is a list of contact lines.
    ImportContactLines(book, file);
}

} // namespace telvox
