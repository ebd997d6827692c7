// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/tree/phonebook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvox::test {

// One row per contact: "group|surname|first name|info|info...", in tree
// order; withImages appends each node's image as "text#image".
inline std::vector<std::string> DumpContacts(const PhoneBook& book, bool withImages = false)
{
    auto label = [withImages](const Node* node) {
        const std::string text(node->text());
        return withImages ? text + "#" + std::to_string(node->image()) : text;
    };
    std::vector<std::string> rows;
    for (const auto& group : book.root()->children()) {
        for (const auto& surname : group->children()) {
            if (surname->childCount() == 0)
                rows.push_back(std::string(group->text()) + "|" + label(surname.get()));
            for (const auto& first : surname->children()) {
                std::string row = std::string(group->text()) + "|" + label(surname.get()) + "|" + label(first.get());
                for (const auto& info : first->children())
                    row += "|" + label(info.get());
                rows.push_back(row);
            }
        }
    }
    return rows;
}

// Parent pointers, rows and levels agree with the children vectors, and
// surnames and first names stand in collation order.
inline void ExpectConsistent(const Node* node, bool sorted = true)
{
    for (int row = 0; row < node->childCount(); ++row) {
        const Node* child = node->child(row);
        ASSERT_EQ(child->parent(), node) << child->text();
        ASSERT_EQ(child->row(), row) << child->text();
        ASSERT_EQ(child->level(), node->level() + 1) << child->text();
        if (sorted && row > 0 && (child->level() == LevelSurname || child->level() == LevelFirstName)) {
            ASSERT_LE(CompareNodes(*node->child(row - 1), *child), 0)
                << node->child(row - 1)->text() << " > " << child->text();
        }
        ExpectConsistent(child, sorted);
    }
}

} // namespace telvox::test
