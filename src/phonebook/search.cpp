// SPDX-License-Identifier: MIT
#include "search.h"

#include "node.h"
#include "text.h"

namespace telvox {

// Gives the pre-order successor: the first child if there is one, else the next sibling of the
// nearest node, itself or an ancestor, that has one. After the tree's last node it returns null.
Node* NextInPreOrder(const Node* node)
{
    if (node == nullptr)
        return nullptr;
    if (node->childCount() > 0)
        return node->child(0);
    for (const Node* current = node; current->parent() != nullptr; current = current->parent()) {
        const Node* parent = current->parent();
        if (current->row() + 1 < parent->childCount())
            return parent->child(current->row() + 1);
    }
    return nullptr;
}

Node* FindText(Node* start, std::string_view needle, bool includeStart)
{
    // An empty needle finds nothing here, although ContainsIgnoringAsciiCase would match every
    // node.
    if (start == nullptr || needle.empty())
        return nullptr;
    // With includeStart false the walk begins after start, so passing the last hit finds the next
    // one; it stops at the tree's end without wrapping round.
    for (Node* node = includeStart ? start : NextInPreOrder(start); node != nullptr; node = NextInPreOrder(node)) {
        if (ContainsIgnoringAsciiCase(node->text(), needle))
            return node;
    }
    return nullptr;
}

} // namespace telvox
