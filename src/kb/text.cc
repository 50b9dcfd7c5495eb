// The store of interned texts: the characters in an arena of large blocks,
// an entry per text in segments, and an open-addressing index by hash.
#include "kb/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <span>
#include <vector>

#include "kb/fetch_ahead.h"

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

// Eight bytes at a time, each mixed in by a multiplication, and the whole
// finished as splitmix64 finishes, so that the low bits that pick a slot
// depend on every byte.
std::uint32_t hash_of(std::string_view text) {
  std::uint64_t hash = text.size() * 0x9e3779b97f4a7c15u;
  std::size_t at = 0;
  for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * 0xbf58476d1ce4e5b9u;
    hash ^= hash >> 32;
  }
  if (at < text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, text.size() - at);
    hash = (hash ^ word) * 0xbf58476d1ce4e5b9u;
  }
  hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9u;
  hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebu;
  hash ^= hash >> 31;
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// The id of a text of the fixed vocabulary, or fixed_text_count: most texts
// of a rule file are these, and this finds them without the index.
Text::Id fixed_id(std::string_view text) {
  for (Text::Id id = 0; id < fixed_text_count; ++id)
    if (fixed_texts[id] == text) return id;
  return fixed_text_count;
}

// Everything here is reached under the mutex, except the segments, which
// Text::view reads. Nothing is ever freed: a Text may be read until the
// process ends.
class TextStore {
 public:
  std::mutex mutex;

  Text intern(std::string_view text) {
    if (const Text::Id id = fixed_id(text); id < fixed_text_count) return Text::with_id(id);
    if (slots_.empty()) slots_.assign(1024, 0);
    return intern_hashed(text, hash_of(text));
  }

  // Interns the texts in order into ids, as intern would one at a time, a
  // batch at a time.
  void intern_all(std::span<const std::string_view> texts, Text* ids) {
    for (std::size_t first = 0; first < texts.size(); first += batch_size) {
      const std::size_t count = std::min(batch_size, texts.size() - first);
      intern_batch(texts.subspan(first, count), ids + first);
    }
  }

  Text::Id count() const { return count_; }

  void reserve(std::size_t more) {
    std::size_t size = std::max<std::size_t>(slots_.size(), 1024);
    while (2 * (indexed_ + more) > size) size *= 2;
    if (size != slots_.size()) grow_index(size);
  }

 private:
  struct Lookup {
    std::size_t index;  // in the batch
    std::uint32_t hash;
  };

  // Enough texts for the fetches from memory to overlap, few enough that
  // what they fetch stays in the cache.
  static constexpr std::size_t batch_size = 256;

  // What each look-up of the batch reads -- the index slot, the entry it
  // names, the characters -- is first fetched for the whole batch a step at
  // a time, so that the waits for memory overlap instead of following one
  // another.
  void intern_batch(std::span<const std::string_view> texts, Text* ids) {
    if (slots_.empty()) slots_.assign(1024, 0);
    lookups_.clear();
    for (std::size_t index = 0; index < texts.size(); ++index) {
      const Text::Id id = fixed_id(texts[index]);
      ids[index] = Text::with_id(id);
      if (id == fixed_text_count) lookups_.push_back({index, hash_of(texts[index])});
    }
    for (const Lookup& lookup : lookups_) fetch_ahead(&slots_[lookup.hash & mask()]);
    for (const Lookup& lookup : lookups_)
      if (const Entry* entry = first_candidate(lookup.hash)) fetch_ahead(entry);
    for (const Lookup& lookup : lookups_)
      if (const Entry* entry = first_candidate(lookup.hash)) fetch_ahead(entry->data);
    for (const Lookup& lookup : lookups_)
      ids[lookup.index] = intern_hashed(texts[lookup.index], lookup.hash);
  }

  std::size_t mask() const { return slots_.size() - 1; }

  Text intern_hashed(std::string_view text, std::uint32_t hash) {
    std::size_t slot = hash & mask();
    for (; slots_[slot] != 0; slot = (slot + 1) & mask()) {
      const auto id = static_cast<Text::Id>(slots_[slot]);
      if (static_cast<std::uint32_t>(slots_[slot] >> 32) == hash && Text::with_id(id) == text)
        return Text::with_id(id);
    }
    const Text::Id id = add_entry(text, hash);
    slots_[slot] = std::uint64_t{hash} << 32 | id;
    if (2 * ++indexed_ > slots_.size()) grow_index(2 * slots_.size());
    return Text::with_id(id);
  }

  // The entry of the text in the first slot the hash leads to, if its hash
  // is the same.
  const Entry* first_candidate(std::uint32_t hash) const {
    const std::uint64_t slot = slots_[hash & mask()];
    if (slot == 0 || static_cast<std::uint32_t>(slot >> 32) != hash) return nullptr;
    return &text_store::entry_of(static_cast<Text::Id>(slot));
  }

  void place(std::uint64_t entry) {
    std::size_t slot = static_cast<std::uint32_t>(entry >> 32) & mask();
    while (slots_[slot] != 0) slot = (slot + 1) & mask();
    slots_[slot] = entry;
  }

  void grow_index(std::size_t size) {
    std::vector<std::uint64_t> old(size, 0);
    old.swap(slots_);
    for (const std::uint64_t entry : old)
      if (entry != 0) place(entry);
  }

  Text::Id add_entry(std::string_view text, std::uint32_t hash) {
    if (count_ == ~Text::Id{0} || text.size() > ~std::uint32_t{0}) throw std::bad_alloc();
    const Text::Id id = count_++;
    Entry*& segment = segments[id >> segment_bits];
    if (!segment) segment = new Entry[segment_size];
    text_store::entry_of(id) = {copy(text), static_cast<std::uint32_t>(text.size()), hash};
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

  // hash << 32 | id; 0 is empty. The fixed vocabulary is never here: it is
  // found by fixed_id first.
  std::vector<std::uint64_t> slots_;
  std::vector<Lookup> lookups_;  // of the batch being interned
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

void TextInterner::operator()(std::span<const std::string_view> texts, Text* ids) {
  store().intern_all(texts, ids);
}

void TextInterner::reserve(std::size_t more) {
  store().reserve(more);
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
