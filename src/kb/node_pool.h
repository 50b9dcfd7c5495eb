// Memory for the nodes of one fact table, carved from blocks that grow with
// the table. A fact then costs no allocation of its own, and a table of a
// million facts frees a few hundred blocks instead of a million nodes. A
// block whose nodes have all gone goes back, so that a table that shrinks
// (the why chain of a deep consultation unwinding) leaves its memory to others.
#pragma once
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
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
  ~NodePool() { assert(std::all_of(blocks_.begin(), blocks_.end(), is_empty)); }

  // Memory for one node, which the caller constructs in it.
  void* allocate() {
    if (!open_) add_block();
    Block& block = *open_;
    Slot* slot = block.free;
    if (slot) {
      allow_node_memory(slot, sizeof(Slot));
      block.free = slot->next_free;
    } else {
      slot = block.slots + block.used++;
      allow_node_memory(slot, sizeof(Slot));
    }
    slot->block = &block;
    ++block.live;
    if (spare_ == &block) spare_ = nullptr;
    if (!has_room(block)) close(block);
    return slot;
  }

  // Takes back the memory of a destroyed node. A block left empty goes
  // back too, unless it is the only empty one: a table that grows and
  // shrinks across the end of a block would otherwise make and free a block
  // every time.
  static void deallocate(void* memory) {
    Slot* slot = static_cast<Slot*>(memory);
    Block& block = *slot->block;
    NodePool& pool = *block.pool;
    if (!has_room(block)) pool.open(block);
    slot->next_free = block.free;
    block.free = slot;
    forbid_node_memory(slot, sizeof(Slot));
    if (--block.live > 0) return;
    if (pool.spare_ && pool.spare_ != &block) pool.release(*pool.spare_);
    pool.spare_ = &block;
  }

 private:
  struct Block;
  // The node first, so that a node's address is its slot's.
  struct Slot {
    union {
      Slot* next_free;  // while the slot is free
      alignas(Node) std::byte node[sizeof(Node)];
    };
    Block* block;
  };
  struct Block {
    Block(NodePool& owner, std::size_t slot_count)
        : pool(&owner),
          memory(slot_count * sizeof(Slot)),
          slots(static_cast<Slot*>(memory.memory())),
          size(slot_count) {}
    NodePool* pool;
    NodeBlock memory;
    Slot* slots;
    std::size_t size;
    std::size_t used = 0;  // slots handed out at least once, from the front
    std::size_t live = 0;
    Slot* free = nullptr;  // given back, to be handed out again first
    // The blocks with room, a list through them.
    Block* previous_open = nullptr;
    Block* next_open = nullptr;
  };

  static bool has_room(const Block& block) { return block.free || block.used < block.size; }
  static bool is_empty(const std::unique_ptr<Block>& block) { return block->live == 0; }

  // Blocks double from a few nodes, so that the thirteen tables of a small
  // rule set stay small, up to a size that keeps a block's unused part small
  // beside a large table.
  void add_block() {
    constexpr std::size_t first = 8, largest = 4096;
    next_size_ = std::clamp(2 * next_size_, first, largest);
    blocks_.push_back(std::make_unique<Block>(*this, next_size_));
    Block& block = *blocks_.back();
    forbid_node_memory(block.slots, block.size * sizeof(Slot));
    open(block);
  }

  // Puts a block with room at the front of the open list.
  void open(Block& block) {
    block.previous_open = nullptr;
    block.next_open = open_;
    if (open_) open_->previous_open = &block;
    open_ = &block;
  }

  void close(Block& block) {
    (block.previous_open ? block.previous_open->next_open : open_) = block.next_open;
    if (block.next_open) block.next_open->previous_open = block.previous_open;
  }

  void release(Block& block) {
    close(block);
    if (spare_ == &block) spare_ = nullptr;
    const auto owned = std::find_if(blocks_.begin(), blocks_.end(),
                                    [&block](const auto& held) { return held.get() == &block; });
    blocks_.erase(owned);
  }

  std::vector<std::unique_ptr<Block>> blocks_;
  Block* open_ = nullptr;   // first of the blocks with room
  Block* spare_ = nullptr;  // the one empty block kept, if any
  std::size_t next_size_ = 0;
};

}  // namespace voq
