// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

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

// The children of a node in order, as the node holds them: a view, read
// only, valid until the node's children change.
class ChildList
{
public:
    using value_type = ChildLink;
    using const_iterator = const ChildLink*;
    using const_reverse_iterator = std::reverse_iterator<const ChildLink*>;

    ChildList(const ChildLink* links, size_t size) : m_links(links), m_size(size) {}

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const ChildLink* begin() const { return m_links; }
    const ChildLink* end() const { return m_links + m_size; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const ChildLink& operator[](size_t i) const { return m_links[i]; }
    const ChildLink& front() const { return m_links[0]; }
    const ChildLink& back() const { return m_links[m_size - 1]; }

private:
    const ChildLink* m_links;
    size_t m_size;
};

// One node of the phone book tree: a text and an image index. Only PhoneBook
// changes nodes, so it can keep its look-ups and the view in step.
class Node
{
public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() { delete[] m_links; }

    // The book's text arena holds the bytes, for as long as the book lives.
    std::string_view text() const { return {m_text, m_textSize}; }
    int image() const { return m_image; }
    Node* parent() const { return m_parent; }
    int row() const { return m_row; } // position among the parent's children
    int level() const { return m_level; }
    int childCount() const { return static_cast<int>(m_childCount); }
    Node* child(int row) const { return m_links[row]; }
    ChildList children() const { return {m_links, m_childCount}; }

private:
    friend class PhoneBook;

    void setText(std::string_view text)
    {
        m_text = text.data();
        m_textSize = static_cast<uint32_t>(text.size());
    }
    ChildLink& link(size_t row) { return m_links[row]; }
    void insertChild(size_t at, Node* child);
    void eraseChild(size_t at);

    // Packed small: a large book has hundreds of thousands of nodes, most of
    // them information lines without children. The book's node pool owns
    // them all, its text arena their texts.
    const char* m_text = nullptr;
    Node* m_parent = nullptr;
    // The children; room for linksCapacity(m_childCount) of them.
    ChildLink* m_links = nullptr;
    uint32_t m_textSize = 0;
    uint32_t m_childCount = 0;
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
