// SPDX-License-Identifier: MIT
#include "phonebook/tree/search.h"

#include "phonebook/text/text.h"
#include "phonebook/tree/node.h"
#include "phonebook/tree/phonebook.h"

namespace telvox {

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

namespace {

// The first node below node (not node itself), in pre-order, whose text
// contains needle; each parent's children are read in one run.
Node* findBelow(const Node* node, const CaseBlindNeedle& needle)
{
    for (Node* child : node->children()) {
        if (needle.foundIn(child->text()))
            return child;
        if (child->childCount() > 0) {
            if (Node* found = findBelow(child, needle))
                return found;
        }
    }
    return nullptr;
}

} // namespace

Node* FindText(Node* start, std::string_view needle, bool includeStart)
{
    if (start == nullptr || needle.empty())
        return nullptr;
    const CaseBlindNeedle finder(needle);
    if (includeStart && finder.foundIn(start->text()))
        return start;
    if (Node* found = findBelow(start, finder))
        return found;
    // Then what follows start's subtree: the later siblings of start and of
    // each of its ancestors, with their subtrees.
    for (const Node* current = start; current->parent() != nullptr; current = current->parent()) {
        const Node* parent = current->parent();
        for (int row = current->row() + 1; row < parent->childCount(); ++row) {
            Node* sibling = parent->child(row);
            if (finder.foundIn(sibling->text()))
                return sibling;
            if (Node* found = findBelow(sibling, finder))
                return found;
        }
    }
    return nullptr;
}

Node* FindText(const PhoneBook& book, Node* start, std::string_view needle, bool includeStart)
{
    if (start == nullptr || needle.empty() || !book.mayContainText(needle))
        return nullptr;
    return FindText(start, needle, includeStart);
}

} // namespace telvox
