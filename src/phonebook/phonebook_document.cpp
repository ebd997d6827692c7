// SPDX-License-Identifier: MIT
#include "phonebook/phonebook_document.h"

#include "phonebook/exchange/contact_import.h"
#include "phonebook/text/contact_text.h"
#include "phonebook/text/text.h"

#include <utility>

namespace telvox {

PhoneBookDocument::PhoneBookDocument(std::filesystem::path directory) : m_directory(std::move(directory)) {}

LoadResult PhoneBookDocument::load()
{
    // A repeat call returns an empty result: there is nothing to tell the user, and no flag
    // changes.
    if (m_loaded)
        return {};
    // A load that stops on an error still counts as done: the next
    // activation must not read the file again.
    const auto finish = [this] {
        m_book.endBatch();
        m_loaded = true;
    };
    LoadResult result;
    m_book.beginBatch();
    try {
        result = LoadPhoneBook(m_book, m_directory);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // The flag is only ever raised here; a load that merged nothing leaves it as it was.
    if (result.modified)
        m_modified = true;
    m_unreadable = result.unreadable;
    return result;
}

void PhoneBookDocument::addContactLine(std::string_view line)
{
    // Only a line that merged into an existing contact marks the book modified.
    if (m_book.addContactLine(line))
        m_modified = true;
}

void PhoneBookDocument::addTypedContact(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        m_book.addContactLine(line);
    // This is set even when lines is empty.
    m_modified = true;
}

ImportResult PhoneBookDocument::importContacts(const std::filesystem::path& file)
{
    // The flag is set before the import runs, so it stays set even when ImportContacts throws.
    m_modified = true;
    return ImportContacts(m_book, file);
}

bool PhoneBookDocument::canRemove(const Node* node)
{
    // Null, the root (level 0) and the groups (level 1) are refused; a surname (level 2) or
    // anything deeper may be removed.
    return node && node->level() > LevelGroup;
}

void PhoneBookDocument::remove(Node* node)
{
    if (!canRemove(node))
        return;
    m_book.remove(node);
    m_modified = true;
}

Node* PhoneBookDocument::infoTarget(Node* selected)
{
    // For example, a level 3 first name returns itself, a level 4 line returns its parent first
    // name, and levels 0 to 2 give null.
    if (!selected || selected->level() <= LevelSurname)
        return nullptr;
    return selected->level() == LevelFirstName ? selected : selected->parent();
}

std::string PhoneBookDocument::infoInitialText(const Node* selected)
{
    return selected && selected->level() == LevelInfo ? std::string(selected->text()) : std::string();
}

Node* PhoneBookDocument::addInfo(Node* target, std::string_view typed)
{
    // Text is trimmed before the empty check, so input made only of blanks adds nothing.
    const std::string text = Trim(typed);
    if (!target || text.empty())
        return nullptr;
    Node* added = m_book.appendChild(target, text, InfoImageIndex(text));
    m_modified = true;
    return added;
}

void PhoneBookDocument::editText(Node* node, std::string_view text)
{
    // The picture is updated even when the text is unchanged. The comparison must come before
    // setText, because it reads the old text.
    m_book.setImage(node, InfoImageIndex(text));
    if (text != node->text())
        m_modified = true;
    m_book.setText(node, text);
}

Node* PhoneBookDocument::moveInfoLine(Node* node, int step)
{
    if (!node || node->level() != LevelInfo)
        return nullptr;
    const int row = node->row() + step;
    // For example, row 0 with step -1 gives -1, and the last row with step +1 gives childCount;
    // both are refused.
    if (row < 0 || row >= node->parent()->childCount())
        return nullptr;
    Node* neighbour = node->parent()->child(row);
    // The nodes stay at their rows and only their contents change places, which is why the
    // neighbour is returned.
    m_book.swapTextAndImage(node, neighbour);
    m_modified = true;
    return neighbour;
}

bool PhoneBookDocument::exportContacts(const std::filesystem::path& file, ExportFormat format) const
{
    return ExportContacts(m_book, file, format, m_directory);
}

bool PhoneBookDocument::save() const
{
    // SavePhoneBook keeps the original program's codes: 2 written, 0 not.
    return SavePhoneBook(m_book, m_directory) == 2;
}

} // namespace telvox
