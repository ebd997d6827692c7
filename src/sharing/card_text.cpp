// SPDX-License-Identifier: MIT
#include "sharing/card_text.h"

#include "phonebook/exchange/vcard_reader.h"
#include "phonebook/exchange/vcard_writer.h"
#include "phonebook/text/contact_line.h"
#include "phonebook/text/text.h"

#include <algorithm>
#include <map>
#include <set>

namespace telvox::sharing {

namespace {

// The scratch tree is made anew now and then, so that its text store does
// not grow over a sync of many cards.
constexpr int kUsesPerTree = 500;

// Telvox's own property with the order of a contact's lines: servers that
// store a card's properties sorted by name would otherwise shuffle them.
constexpr std::string_view kOrderProperty = "X-TELVOX-ORDER";

// One logical line of a card: its text unfolded, and as it stood in the card.
struct CardLine
{
    std::string unfolded;
    std::string raw; // with its folds, each physical line ending in CR LF
};

std::vector<CardLine> cardLines(std::string_view card)
{
    std::vector<CardLine> lines;
    size_t pos = 0;
    while (pos < card.size()) {
        size_t end = card.find('\n', pos);
        if (end == std::string_view::npos)
            end = card.size();
        std::string_view physical = card.substr(pos, end - pos);
        pos = end + 1;
        if (!physical.empty() && physical.back() == '\r')
            physical.remove_suffix(1);
        if (!physical.empty() && (physical.front() == ' ' || physical.front() == '\t') && !lines.empty()) {
            lines.back().unfolded.append(physical.substr(1));
            lines.back().raw.append(physical).append("\r\n");
            continue;
        }
        if (physical.empty())
            continue;
        lines.push_back({std::string(physical), std::string(physical) + "\r\n"});
    }
    return lines;
}

// "item1.TEL;TYPE=cell:..." -> group "ITEM1", name "TEL".
void nameOf(std::string_view line, std::string& group, std::string& name)
{
    size_t end = 0;
    while (end < line.size() && line[end] != ':' && line[end] != ';')
        ++end;
    std::string_view head = line.substr(0, end);
    const size_t dot = head.find('.');
    group = dot == std::string_view::npos ? std::string() : AsciiUpper(head.substr(0, dot));
    name = AsciiUpper(dot == std::string_view::npos ? head : head.substr(dot + 1));
}

std::string valueOf(std::string_view line)
{
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1));
}

// Properties that Telvox writes itself for every card.
bool isRewritten(std::string_view name)
{
    return name == "BEGIN" || name == "END" || name == "VERSION" || name == "PRODID" || name == "UID" ||
           name == "REV" || name == kOrderProperty;
}

// A short fingerprint of one information line (FNV-1a, 32 bits, in hex).
std::string lineHash(std::string_view line)
{
    uint32_t hash = 2166136261U;
    for (const char c : line) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[static_cast<size_t>(i)] = kHex[hash & 0xF];
        hash >>= 4;
    }
    return text;
}

// The line order a card was written with, as fingerprints.
std::vector<std::string> orderOf(std::string_view card)
{
    std::vector<std::string> order;
    std::string group;
    std::string name;
    for (const CardLine& line : cardLines(card)) {
        nameOf(line.unfolded, group, name);
        if (name != kOrderProperty)
            continue;
        const std::string value = valueOf(line.unfolded);
        size_t pos = 0;
        while (pos < value.size()) {
            const size_t blank = std::min(value.find(' ', pos), value.size());
            order.push_back(value.substr(pos, blank - pos));
            pos = blank + 1;
        }
    }
    return order;
}

// Puts lines back in the order the card names; lines it does not name (added
// by another program) follow in the order read.
void restoreOrder(InfoLines& lines, const std::vector<std::string>& order)
{
    if (order.empty())
        return;
    std::map<std::string, std::vector<size_t>> slots;
    for (size_t i = 0; i < order.size(); ++i)
        slots[order[i]].push_back(i);
    std::vector<std::pair<size_t, size_t>> rank; // (place, index read)
    rank.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        auto found = slots.find(lineHash(lines[i]));
        size_t place = order.size() + i;
        if (found != slots.end() && !found->second.empty()) {
            place = found->second.front();
            found->second.erase(found->second.begin());
        }
        rank.emplace_back(place, i);
    }
    std::sort(rank.begin(), rank.end());
    InfoLines ordered;
    ordered.reserve(lines.size());
    for (const auto& [place, index] : rank)
        ordered.push_back(std::move(lines[index]));
    lines = std::move(ordered);
}

} // namespace

std::string ContactDisplayName(const ContactKey& key)
{
    if (key.firstName == "?")
        return key.surname;
    return key.firstName + " " + key.surname;
}

bool IsOwnedProperty(std::string_view name)
{
    static const std::set<std::string_view> owned = {"N",   "FN",   "TEL", "EMAIL", "URL",
                                                     "ADR", "NOTE", "ORG", "TITLE", "BDAY"};
    return owned.contains(name);
}

CardConverter::CardConverter() : m_book(std::make_unique<PhoneBook>()) {}

CardConverter::~CardConverter() = default;

void CardConverter::clear()
{
    if (++m_uses >= kUsesPerTree) {
        m_book = std::make_unique<PhoneBook>();
        m_uses = 0;
        return;
    }
    for (const auto& group : m_book->root()->children()) {
        while (group->childCount() > 0)
            m_book->remove(group->child(group->childCount() - 1));
    }
}

std::optional<ContactData> CardConverter::read(std::string_view card)
{
    Node* contact = nullptr;
    ReadVCardContacts(card, [&](std::string_view line) {
        const PhoneBook::AddResult added = m_book->addContact(line);
        if (contact == nullptr && added.filed)
            contact = added.contact;
    });
    std::optional<ContactData> result;
    if (contact != nullptr) {
        ContactData data{{std::string(contact->parent()->text()), std::string(contact->text())}, {}};
        for (const auto& info : contact->children())
            data.lines.emplace_back(info->text());
        // Some servers store the properties of a card sorted by name.
        restoreOrder(data.lines, orderOf(card));
        result = std::move(data);
    }
    clear();
    return result;
}

std::string CardConverter::write(const ContactData& contact)
{
    Node* node = nullptr;
    for (const std::string& line :
         ContactLines(contact.key.surname, contact.key.firstName, contact.lines, NameFields::Exact)) {
        const PhoneBook::AddResult added = m_book->addContact(line);
        if (node == nullptr && added.filed)
            node = added.contact;
    }
    std::string card = node != nullptr ? ContactVCardText(*node) : std::string();
    clear();
    const size_t end = card.rfind("END:VCARD");
    if (end != std::string::npos && !contact.lines.empty()) {
        std::string order(kOrderProperty);
        order += ':';
        for (size_t i = 0; i < contact.lines.size(); ++i) {
            if (i > 0)
                order += ' '; // not ",": some servers keep only the first item of a list
            order += lineHash(contact.lines[i]);
        }
        // Folded as the writer folds: a blank starts each further piece.
        std::string folded;
        for (size_t pos = 0; pos < order.size(); pos += 74) {
            if (pos > 0)
                folded += "\r\n ";
            folded += order.substr(pos, 74);
        }
        card.insert(end, folded + "\r\n");
    }
    return card;
}

std::string ForeignLines(std::string_view card)
{
    const std::vector<CardLine> lines = cardLines(card);
    // Groups tie a label to its value: the label of a rewritten value goes
    // with it.
    std::set<std::string> ownedGroups;
    std::string group;
    std::string name;
    for (const CardLine& line : lines) {
        nameOf(line.unfolded, group, name);
        if (!group.empty() && IsOwnedProperty(name))
            ownedGroups.insert(group);
    }
    std::string foreign;
    int depth = 0;
    for (const CardLine& line : lines) {
        nameOf(line.unfolded, group, name);
        if (name == "BEGIN") {
            ++depth;
            if (depth == 1)
                continue;
        }
        if (name == "END" && --depth == 0)
            break;
        if (depth != 1 || isRewritten(name) || IsOwnedProperty(name) || ownedGroups.contains(group))
            continue;
        foreign += line.raw;
    }
    return foreign;
}

std::string CardUid(std::string_view card)
{
    std::string group;
    std::string name;
    for (const CardLine& line : cardLines(card)) {
        nameOf(line.unfolded, group, name);
        if (name == "UID")
            return valueOf(line.unfolded);
    }
    return {};
}

std::string ComposeCard(std::string_view telvoxCard, std::string_view uid, std::string_view foreign)
{
    std::string card(telvoxCard);
    constexpr std::string_view kEnd = "END:VCARD\r\n";
    const size_t end = card.rfind(kEnd);
    if (end == std::string::npos)
        return card;
    card.insert(end, foreign);
    if (!uid.empty()) {
        // Right after BEGIN and VERSION.
        const size_t version = card.find("VERSION:");
        const size_t after = version == std::string::npos ? 0 : card.find("\r\n", version) + 2;
        card.insert(after, "UID:" + std::string(uid) + "\r\n");
    }
    return card;
}

} // namespace telvox::sharing
