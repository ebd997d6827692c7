// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/exchange/contact_export.h"
#include "phonebook/exchange/contact_import.h"
#include "phonebook/file/phonebook_file.h"
#include "phonebook/tree/phonebook.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telvox {

// The phone book of one run: the tree, the folder of its file, whether it
// has been loaded and whether it differs from the file. The windows share
// one document; it is the only place where these facts are kept.
class PhoneBookDocument
{
public:
    // directory: where rubrica.csv and its backups live.
    explicit PhoneBookDocument(std::filesystem::path directory);
    PhoneBookDocument(const PhoneBookDocument&) = delete;
    PhoneBookDocument& operator=(const PhoneBookDocument&) = delete;

    PhoneBook& book() { return m_book; }
    const PhoneBook& book() const { return m_book; }
    const std::filesystem::path& directory() const { return m_directory; }

    // The first load has been done (whatever it found); until then the tree
    // holds only the root and its groups and nothing is ever saved.
    bool loaded() const { return m_loaded; }

    // The tree differs from the file. Every change through a command sets
    // it; nothing in the program clears it.
    bool modified() const { return m_modified; }
    void setModified(bool modified = true) { m_modified = modified; }

    // rubrica.csv was there at the load but could not be read: it must not
    // be replaced without asking.
    bool unreadable() const { return m_unreadable; }

    // The first load: reads rubrica.csv in one batch (or puts a backup back,
    // or creates it with the sample contact). Sets modified when the load
    // merged lines or filed the sample; the result says what the user must
    // be told. Once loaded, even after an error, it does nothing.
    LoadResult load();

    // Files one contact line; sets modified when it merged into a contact.
    void addContactLine(std::string_view line);

    // Files the lines of a contact the user typed; whatever they did, the
    // book counts as modified.
    void addTypedContact(const std::vector<std::string>& lines);

    // Adds the contacts of a file chosen by the user. The import was asked
    // for, so the book counts as modified even when the file held nothing.
    // The result says what the user must be told.
    ImportResult importContacts(const std::filesystem::path& file);

    // Writes the book to file in format; false (nothing written) when file
    // is the phone book itself or one of its backups. Throws as
    // ExportContacts does.
    bool exportContacts(const std::filesystem::path& file, ExportFormat format) const;

    // Keeps rubrica.csv as the next backup and writes the book in its place:
    // as SavePhoneBook, 2 when written, 0 when not; an I/O error is thrown.
    int save() const;

private:
    std::filesystem::path m_directory;
    PhoneBook m_book;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_unreadable = false;
};

} // namespace telvox
