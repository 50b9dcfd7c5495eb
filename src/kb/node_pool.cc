// Blocks of node memory: small ones from operator new, large ones mapped
// with their pages present.
#include "kb/node_pool.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace voq {
namespace {

// Below this a block is a few pages, and operator new serves it well.
constexpr std::size_t smallest_mapped_block = 256 * 1024;

#ifdef MAP_POPULATE
constexpr int map_flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE;
#else
constexpr int map_flags = MAP_PRIVATE | MAP_ANONYMOUS;
#endif

void* map_block(std::size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, map_flags, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  return memory;
}

}  // namespace

NodeBlock::NodeBlock(std::size_t bytes)
    : memory_(bytes >= smallest_mapped_block ? map_block(bytes) : ::operator new(bytes)),
      bytes_(bytes),
      mapped_(bytes >= smallest_mapped_block) {}

NodeBlock::NodeBlock(NodeBlock&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)),
      bytes_(other.bytes_),
      mapped_(other.mapped_) {}

NodeBlock& NodeBlock::operator=(NodeBlock&& other) noexcept {
  std::swap(memory_, other.memory_);
  std::swap(bytes_, other.bytes_);
  std::swap(mapped_, other.mapped_);
  return *this;
}

NodeBlock::~NodeBlock() {
  if (!memory_) return;
  allow_node_memory(memory_, bytes_);
  if (mapped_)
    munmap(memory_, bytes_);
  else
    ::operator delete(memory_);
}

}  // namespace voq
