// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/tree/node.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace telvox {

// Where the nodes of one phone book live: blocks of nodes handed out in
// order, so a book read from its file lies in memory in the order a search
// walks it, without a heap block per node. The storage of a removed node is
// used again for the next one.
class NodePool
{
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool(); // the nodes must have been released

    Node* make();
    // Destroys node and its whole subtree; their storage is used again.
    void release(Node* node);
    // Destroys node and its whole subtree for good, as the book goes.
    void destroy(Node* node);

private:
    static constexpr size_t kBlockNodes = 1024;
    struct Free
    {
        void operator()(Node* block) const;
    };
    std::vector<std::unique_ptr<Node, Free>> m_blocks;
    size_t m_usedInLastBlock = kBlockNodes;
    std::vector<Node*> m_free;
};

} // namespace telvox
