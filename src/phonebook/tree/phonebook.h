// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/tree/node.h"

#include <memory>
#include <string>
#include <string_view>

namespace telvox {

// Told about every change of the tree, so a view can follow it. During a batch
// (load, import) only batchStarted/batchEnded are reported.
class PhoneBookListener
{
public:
    virtual ~PhoneBookListener() = default;
    virtual void nodesAboutToBeInserted(Node* parent, int first, int last) = 0;
    virtual void nodesInserted() = 0;
    virtual void nodesAboutToBeRemoved(Node* parent, int first, int last) = 0;
    virtual void nodesRemoved() = 0;
    virtual void childrenAboutToBeSorted(Node* parent) = 0;
    virtual void childrenSorted(Node* parent) = 0;
    virtual void nodeChanged(Node* node) = 0;
    virtual void batchStarted() = 0;
    virtual void batchEnded() = 0;
};

// The phone book tree: root "Rubrica" (image 4) with the 27 groups "?", "A".."Z"
// (image 0) at fixed positions, surnames, first names and information lines.
class PhoneBook
{
public:
    PhoneBook();
    ~PhoneBook();
    PhoneBook(const PhoneBook&) = delete;
    PhoneBook& operator=(const PhoneBook&) = delete;

    Node* root() const;
    Node* group(int position) const; // 0 "?", 1..26 "A".."Z"

    void setListener(PhoneBookListener* listener);

    // Files one contact line in the tree (surname, first name, up to 19
    // information lines). Returns true when the line merged into a contact
    // that already existed: the caller then sets its Modified flag.
    bool addContactLine(std::string_view line);

    // What addContact() did with one line.
    struct AddResult
    {
        bool filed = false;      // false: the group's label no longer names it
        bool merged = false;     // the first name existed already
        Node* contact = nullptr; // the first-name node the line went to
        int infoLinesAdded = 0;  // non-blank information fields filed
    };
    // addContactLine() with the details, for readers that need them (a
    // contact split over several lines of the file merges back silently).
    AddResult addContact(std::string_view line);

    // Between beginBatch() and endBatch() sorting is deferred: each touched
    // parent is sorted once at the end, and the listener sees one reset.
    void beginBatch();
    void endBatch();
    bool inBatch() const;

    // Editing commands. Each keeps the look-ups and the listener in step.
    void setText(Node* node, std::string_view text);
    void setImage(Node* node, int image);
    Node* appendChild(Node* parent, std::string_view text, int image);
    void remove(Node* node); // with its subtree; never the root or a group
    void swapTextAndImage(Node* a, Node* b);

    // Number of first-name nodes (contacts).
    size_t contactCount() const;

    // False when no node text contains needle (ASCII case-insensitive);
    // true when one may. Reads every stored text once, in memory order.
    bool mayContainText(std::string_view needle) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Defers sorting for as long as it lives: a batch of the book (see
// PhoneBook::beginBatch), ended however the scope is left.
class PhoneBookBatch
{
public:
    explicit PhoneBookBatch(PhoneBook& book) : m_book(book) { m_book.beginBatch(); }
    ~PhoneBookBatch() { m_book.endBatch(); }
    PhoneBookBatch(const PhoneBookBatch&) = delete;
    PhoneBookBatch& operator=(const PhoneBookBatch&) = delete;

private:
    PhoneBook& m_book;
};

// Locale-aware, case-insensitive order of two node texts: -1, 0 or +1.
int CompareNodes(const Node& a, const Node& b);

} // namespace telvox
