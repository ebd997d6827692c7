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

    // --- Edit commands: each changes the tree and marks the book modified.

    // Whether node may be removed: anything below the letter groups.
    static bool canRemove(const Node* node);
    // Removes node with its subtree; a node that cannot be removed is left.
    void remove(Node* node);

    // Where new information for the selected node goes: a first name takes
    // it, an information line gives it to its first name. Null for the root,
    // a group or a surname: there a new contact is wanted instead.
    static Node* infoTarget(Node* selected);
    // The text the input box starts with: the selected line's own text when
    // it is an information line, else nothing.
    static std::string infoInitialText(const Node* selected);
    // Adds typed, trimmed, as an information line of target with the picture
    // its text calls for; an empty text adds nothing. The new line, or null.
    Node* addInfo(Node* target, std::string_view typed);

    // The user edited a node's label: it takes the text as typed and, at any
    // level, the picture of an information line with that text. Only a
    // changed text marks the book modified.
    void editText(Node* node, std::string_view text);

    // Moves an information line one place up (step -1) or down (+1) among
    // its siblings by swapping text and picture with its neighbour. The
    // neighbour, which now holds the moved text, or null when node is no
    // information line or already at that end.
    Node* moveInfoLine(Node* node, int step);

    // Writes the book to file in format; false (nothing written) when file
    // is the phone book itself or one of its backups. Throws as
    // ExportContacts does.
    bool exportContacts(const std::filesystem::path& file, ExportFormat format) const;

    // Keeps rubrica.csv as the next backup and writes the book in its place:
    // true when written, false when not; an I/O error is thrown.
    bool save() const;

private:
    std::filesystem::path m_directory;
    PhoneBook m_book;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_unreadable = false;
};

} // namespace telvox
