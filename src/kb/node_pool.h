// Memory for the nodes of one fact table, carved from blocks that grow with
// the table. A fact then costs no allocation of its own, and a table of a
// million facts frees a few hundred blocks instead of a million nodes.
#pragma once
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VOQ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOQ_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VOQ_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace voq {

// One block of memory for nodes. A large block comes straight from the
// system with all its pages made present in one call: filling the blocks of
// a large table then costs a call per block instead of a fault per page.
class NodeBlock {
 public:
  explicit NodeBlock(std::size_t bytes);
  NodeBlock(NodeBlock&& other) noexcept;
  NodeBlock& operator=(NodeBlock&& other) noexcept;
  ~NodeBlock();
  void* memory() const { return memory_; }

 private:
  void* memory_;
  std::size_t bytes_;
  bool mapped_;  // from the system, not from operator new
};

// Marks memory as off limits (or usable again) for the address sanitizer, so
// that a node used after its memory went back to the pool is still reported.
#ifdef VOQ_ADDRESS_SANITIZER
inline void forbid_node_memory(void* memory, std::size_t bytes) {
  ASAN_POISON_MEMORY_REGION(memory, bytes);
}
inline void allow_node_memory(void* memory, std::size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
}
#else
inline void forbid_node_memory(void*, std::size_t) {}
inline void allow_node_memory(void*, std::size_t) {}
#endif

template <class Node>
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  // Every node must have been given back.
  ~NodePool() { assert(live_ == 0); }

  // Memory for one node, which the caller constructs in it.
  void* allocate() {
    ++live_;
    Slot* slot = free_;
    if (slot) {
      allow_node_memory(slot, sizeof(Slot));
      free_ = slot->next_free;
    } else {
      if (used_ == newest_size_) add_block();
      slot = newest_ + used_++;
      allow_node_memory(slot, sizeof(Slot));
    }
    return slot;
  }

  // Takes back the memory of a destroyed node. When no node is left, the
  // blocks go back too, all but the newest, which serves the next facts.
  void deallocate(void* memory) {
    Slot* slot = static_cast<Slot*>(memory);
    slot->next_free = free_;
    free_ = slot;
    forbid_node_memory(slot, sizeof(Slot));
    if (--live_ == 0) keep_only_the_newest_block();
  }

 private:
  union Slot {
    Slot* next_free;
    alignas(Node) std::byte node[sizeof(Node)];
  };

  // Blocks double from a few nodes, so that the thirteen tables of a small
  // rule set stay small, up to a size that keeps the newest block's unused
  // part small beside a large table.
  void add_block() {
    constexpr std::size_t first = 8, largest = 4096;
    newest_size_ = blocks_.empty() ? first : std::min(largest, 2 * newest_size_);
    blocks_.emplace_back(newest_size_ * sizeof(Slot));
    newest_ = static_cast<Slot*>(blocks_.back().memory());
    forbid_node_memory(newest_, newest_size_ * sizeof(Slot));
    used_ = 0;
  }

  void keep_only_the_newest_block() {
    if (blocks_.size() > 1) blocks_.erase(blocks_.begin(), blocks_.end() - 1);
    forbid_node_memory(newest_, newest_size_ * sizeof(Slot));
    free_ = nullptr;
    used_ = 0;
  }

  std::vector<NodeBlock> blocks_;
  Slot* newest_ = nullptr;
  std::size_t newest_size_ = 0;  // slots in the newest block
  std::size_t used_ = 0;         // slots of the newest block handed out
  Slot* free_ = nullptr;         // given back, to be handed out again first
  std::size_t live_ = 0;
};

}  // namespace voq
