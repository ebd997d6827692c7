// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace telvox {

// Depth of a node in the phone book tree.
enum NodeLevel : int { LevelRoot = 0, LevelGroup = 1, LevelSurname = 2, LevelFirstName = 3, LevelInfo = 4 };

class Node;

// One entry of a node's children: the child, reached with -> or get(). The
// book's node pool owns the nodes; a link only points at one.
class ChildLink
{
public:
    ChildLink(Node* node = nullptr) : m_node(node) {}
    Node* get() const { return m_node; }
    Node* operator->() const { return m_node; }
    Node& operator*() const { return *m_node; }
    operator Node*() const { return m_node; }

private:
    Node* m_node;
};

// The children of a node in order: an array of links with 32-bit counts,
// half the size of a vector's bookkeeping.
class ChildList
{
public:
    using value_type = ChildLink;
    using const_iterator = const ChildLink*;
    using const_reverse_iterator = std::reverse_iterator<const ChildLink*>;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_capacity; }
    const ChildLink* begin() const { return m_links.get(); }
    const ChildLink* end() const { return m_links.get() + m_size; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const ChildLink& operator[](size_t i) const { return m_links[i]; }
    ChildLink& operator[](size_t i) { return m_links[i]; }
    const ChildLink& front() const { return m_links[0]; }
    const ChildLink& back() const { return m_links[m_size - 1]; }

    void reserve(size_t count);
    void insert(size_t at, Node* child);
    void erase(size_t at);

private:
    std::unique_ptr<ChildLink[]> m_links;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};

// One node of the phone book tree: a text and an image index. Only PhoneBook
// changes nodes, so it can keep its look-ups and the view in step.
class Node
{
public:
    const std::string& text() const { return m_text; }
    int image() const { return m_image; }
    Node* parent() const { return m_parent; }
    int row() const { return m_row; } // position among the parent's children
    int level() const { return m_level; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    Node* child(int row) const { return m_children[static_cast<size_t>(row)]; }
    const ChildList& children() const { return m_children; }

private:
    friend class PhoneBook;

    // Packed small: a large book has hundreds of thousands of nodes. The
    // book's node pool owns them all.
    std::string m_text;
    Node* m_parent = nullptr;
    ChildList m_children;
    int m_row = 0;
    int16_t m_image = 0;
    uint8_t m_level = 0;
    // The children may be out of collation order (a label edit put one out
    // of place); the next contact filed here sorts them all.
    bool m_unsorted : 1 = false;
    // Children appended during a batch; sorted once when the batch ends.
    bool m_sortPending : 1 = false;
};

} // namespace telvox
