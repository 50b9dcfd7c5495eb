// The store of interned texts: the characters in an arena of large blocks,
// an entry per text in segments, and an open-addressing index by hash.
#include "kb/text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <vector>

namespace voq {
namespace text_store {

Entry* segments[std::size_t{1} << (32 - segment_bits)];

}  // namespace text_store
namespace {

using text_store::Entry;
using text_store::segment_bits;
using text_store::segments;

constexpr std::size_t segment_size = std::size_t{1} << segment_bits;
constexpr std::size_t block_size = std::size_t{1} << 20;
// A text longer than this gets a block of its own, so that a block's tail
// left over is never large.
constexpr std::size_t largest_shared_text = block_size / 16;

std::uint32_t hash_of(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>{}(text);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// Everything here is reached under the mutex, except the segments, which
// Text::view reads. Nothing is ever freed: a Text may be read until the
// process ends.
class TextStore {
 public:
  std::mutex mutex;

  Text intern(std::string_view text) {
    if (text.empty()) return Text();
    if (slots_.empty()) index_fixed_texts();
    const std::uint32_t hash = hash_of(text);
    std::size_t slot = hash & mask();
    for (; slots_[slot] != 0; slot = (slot + 1) & mask()) {
      const auto id = static_cast<Text::Id>(slots_[slot]);
      if (static_cast<std::uint32_t>(slots_[slot] >> 32) == hash && Text::with_id(id) == text)
        return Text::with_id(id);
    }
    const Text::Id id = add_entry(text, hash);
    slots_[slot] = std::uint64_t{hash} << 32 | id;
    if (2 * ++indexed_ > slots_.size()) grow_index();
    return Text::with_id(id);
  }

  Text::Id count() const { return count_; }

 private:
  std::size_t mask() const { return slots_.size() - 1; }

  void index_fixed_texts() {
    slots_.assign(1024, 0);
    for (Text::Id id = 1; id < fixed_text_count; ++id)
      place(std::uint64_t{hash_of(fixed_texts[id])} << 32 | id);
    indexed_ = fixed_text_count - 1;
  }

  void place(std::uint64_t entry) {
    std::size_t slot = static_cast<std::uint32_t>(entry >> 32) & mask();
    while (slots_[slot] != 0) slot = (slot + 1) & mask();
    slots_[slot] = entry;
  }

  void grow_index() {
    std::vector<std::uint64_t> old(2 * slots_.size(), 0);
    old.swap(slots_);
    for (const std::uint64_t entry : old)
      if (entry != 0) place(entry);
  }

  Text::Id add_entry(std::string_view text, std::uint32_t hash) {
    if (count_ == ~Text::Id{0} || text.size() > ~std::uint32_t{0}) throw std::bad_alloc();
    const Text::Id id = count_++;
    Entry*& segment = segments[id >> segment_bits];
    if (!segment) segment = new Entry[segment_size];
    segment[id & (segment_size - 1)] = {copy(text), static_cast<std::uint32_t>(text.size()), hash};
    return id;
  }

  const char* copy(std::string_view text) {
    char* at;
    if (text.size() > largest_shared_text) {
      at = new char[text.size()];
    } else {
      if (static_cast<std::size_t>(block_end_ - block_at_) < text.size()) {
        block_at_ = new char[block_size];
        block_end_ = block_at_ + block_size;
      }
      at = block_at_;
      block_at_ += text.size();
    }
    std::memcpy(at, text.data(), text.size());
    return at;
  }

  std::vector<std::uint64_t> slots_;  // hash << 32 | id; 0 is empty
  std::size_t indexed_ = 0;
  Text::Id count_ = fixed_text_count;
  char* block_at_ = nullptr;
  char* block_end_ = nullptr;
};

// Made at the first intern and never destroyed, so that a Text stays
// readable in any destructor that runs at exit.
TextStore& store() {
  static TextStore* const the_store = new TextStore;
  return *the_store;
}

}  // namespace

Text::Text(std::string_view text) {
  TextStore& texts = store();
  const std::lock_guard lock(texts.mutex);
  *this = texts.intern(text);
}

TextInterner::TextInterner() : lock_(store().mutex) {}

Text TextInterner::operator()(std::string_view text) {
  return store().intern(text);
}

std::ostream& operator<<(std::ostream& out, Text text) {
  return out << text.view();
}

Text::Id text_count() {
  TextStore& texts = store();
  const std::lock_guard lock(texts.mutex);
  return texts.count();
}

}  // namespace voq
