// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace telvox {

class Node;
class PhoneBook;

// The node after `node` in pre-order (children first, then the next sibling,
// climbing as needed); null after the last node of the tree.
Node* NextInPreOrder(const Node* node);

// The first node from `start` on (start itself when includeStart) whose text
// contains needle, ASCII case-insensitive. Null when none or needle is empty.
Node* FindText(Node* start, std::string_view needle, bool includeStart);
// The same within book, where start lies; a needle that no text of the book
// holds is told in one sequential read of the texts, without the walk.
Node* FindText(const PhoneBook& book, Node* start, std::string_view needle, bool includeStart);

} // namespace telvox
