// SPDX-License-Identifier: MIT
#include "node_pool.h"

#include <new>

namespace telvox {

// Frees a whole block with the same aligned form that make used to allocate it.
void NodePool::Free::operator()(Node* block) const
{
    ::operator delete (static_cast<void*>(block), std::align_val_t{alignof(Node)});
}

NodePool::~NodePool() = default;

// A slot freed by release is reused first, the most recent one first. Otherwise the next slot of
// the last block is taken, and a new block of kBlockNodes slots is allocated when that block is
// full.
Node* NodePool::make()
{
    void* storage = nullptr;
    if (!m_free.empty()) {
        storage = m_free.back();
        m_free.pop_back();
    } else {
        if (m_usedInLastBlock == kBlockNodes) {
            void* block = ::operator new (sizeof(Node) * kBlockNodes, std::align_val_t{alignof(Node)});
            m_blocks.emplace_back(static_cast<Node*>(block));
            m_usedInLastBlock = 0;
        }
        storage = m_blocks.back().get() + m_usedInLastBlock++;
    }
    return new (storage) Node();
}

void NodePool::release(Node* node)
{
    // Children are released before their parent, so the whole subtree's slots go to the free list.
    for (Node* child : node->children())
        release(child);
    node->~Node();
    m_free.push_back(node);
}

// Like release, but the slots are not put back on the free list.
void NodePool::destroy(Node* node)
{
    for (Node* child : node->children())
        destroy(child);
    node->~Node();
}

} // namespace telvox
