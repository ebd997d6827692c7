// SPDX-License-Identifier: MIT
#include "phonebook/tree/node_pool.h"

#include <new>

namespace telvox {

namespace {
// Blocks start on a cache line: 8 nodes fill 5 lines.
constexpr std::align_val_t kBlockAlignment{alignof(Node) > 64 ? alignof(Node) : 64};
static_assert(sizeof(Node) <= 40, "a node stays small");
} // namespace

// Aligned storage must be freed with the same alignment it was allocated with.
void NodePool::Free::operator()(Node* block) const
{
    ::operator delete(static_cast<void*>(block), kBlockAlignment);
}

NodePool::~NodePool() = default;

// Reuses the most recently freed storage first. Otherwise it takes the next slot of the last
// block. Because m_usedInLastBlock starts at kBlockNodes, the first call allocates a block.
Node* NodePool::make()
{
    void* storage = nullptr;
    if (!m_free.empty()) {
        storage = m_free.back();
        m_free.pop_back();
    } else {
        if (m_usedInLastBlock == kBlockNodes) {
            void* block = ::operator new(sizeof(Node) * kBlockNodes, kBlockAlignment);
            m_blocks.emplace_back(static_cast<Node*>(block));
            m_usedInLastBlock = 0;
        }
        storage = m_blocks.back().get() + m_usedInLastBlock++;
    }
    return new (storage) Node();
}

// Children go before their parent because ~Node deletes the link array that children() reads.
void NodePool::release(Node* node)
{
    for (Node* child : node->children())
        release(child);
    node->~Node();
    m_free.push_back(node);
}

// Unlike release, the storage is not queued for reuse. The blocks themselves are freed only when
// the pool goes.
void NodePool::destroy(Node* node)
{
    for (Node* child : node->children())
        destroy(child);
    node->~Node();
}

} // namespace telvox
