// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/tree/phonebook.h"

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvox::sharing {

// A contact is known by its names, as the tree knows it: lines of the same
// surname and first name are one contact.
struct ContactKey
{
    std::string surname;
    std::string firstName;
    auto operator<=>(const ContactKey&) const = default;
    bool operator==(const ContactKey&) const = default;
};

// A contact's information lines, in the tree's order.
using InfoLines = std::vector<std::string>;

struct ContactData
{
    ContactKey key;
    InfoLines lines;
};

// The name a message shows for a contact ("Mario Rossi").
std::string ContactDisplayName(const ContactKey& key);

// Turns cards into contacts and back with the import's reader and the
// export's writer, through a small tree of its own, so that a card files
// exactly as an import of it would.
class CardConverter
{
public:
    CardConverter();
    ~CardConverter();
    CardConverter(const CardConverter&) = delete;
    CardConverter& operator=(const CardConverter&) = delete;

    // The contact one card files; nothing when it is no card.
    std::optional<ContactData> read(std::string_view card);
    // Telvox's card of a contact, without UID.
    std::string write(const ContactData& contact);

private:
    void clear();

    std::unique_ptr<PhoneBook> m_book;
    int m_uses = 0;
};

// The properties Telvox shows and so rewrites; every other line of a card
// written by another program is kept as it came.
bool IsOwnedProperty(std::string_view name);

// The lines of a card Telvox keeps untouched when it rewrites the card (a
// PHOTO, CATEGORIES, X- lines...), each as it was folded, ending in CR LF.
std::string ForeignLines(std::string_view card);
// The value of the card's UID, empty when it has none.
std::string CardUid(std::string_view card);
// Telvox's card with uid and the foreign lines put back in.
std::string ComposeCard(std::string_view telvoxCard, std::string_view uid, std::string_view foreign);

} // namespace telvox::sharing
