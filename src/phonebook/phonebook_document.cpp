// SPDX-License-Identifier: MIT
#include "phonebook/phonebook_document.h"

#include "phonebook/exchange/contact_import.h"

#include <utility>

namespace telvox {

PhoneBookDocument::PhoneBookDocument(std::filesystem::path directory) : m_directory(std::move(directory)) {}

LoadResult PhoneBookDocument::load()
{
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
    if (result.modified)
        m_modified = true;
    m_unreadable = result.unreadable;
    return result;
}

void PhoneBookDocument::addContactLine(std::string_view line)
{
    if (m_book.addContactLine(line))
        m_modified = true;
}

void PhoneBookDocument::addTypedContact(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        m_book.addContactLine(line);
    m_modified = true;
}

ImportResult PhoneBookDocument::importContacts(const std::filesystem::path& file)
{
    m_modified = true;
    return ImportContacts(m_book, file);
}

bool PhoneBookDocument::exportContacts(const std::filesystem::path& file, ExportFormat format) const
{
    return ExportContacts(m_book, file, format, m_directory);
}

int PhoneBookDocument::save() const
{
    return SavePhoneBook(m_book, m_directory);
}

} // namespace telvox
