// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace telvox {

// Depth of a node in the phone book tree.
enum NodeLevel : int { LevelRoot = 0, LevelGroup = 1, LevelSurname = 2, LevelFirstName = 3, LevelInfo = 4 };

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
    Node* child(int row) const { return m_children[static_cast<size_t>(row)].get(); }
    const std::vector<std::unique_ptr<Node>>& children() const { return m_children; }

private:
    friend class PhoneBook;

    std::string m_text;
    int m_image = 0;
    int m_row = 0;
    int m_level = 0;
    Node* m_parent = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    // The children may be out of collation order (a label edit put one out
    // of place); the next contact filed here sorts them all.
    bool m_unsorted = false;
    // Children appended during a batch; sorted once when the batch ends.
    bool m_sortPending = false;
};

} // namespace telvox
