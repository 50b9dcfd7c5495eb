// The store of interned texts: the characters in arenas of large blocks, an
// entry per text in segments by id, and an open-addressing index by hash cut
// into shards, each under a lock of its own, so that threads that intern at
// once mostly take different locks.
#include "kb/text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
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
// Small, as every shard fills a block of its own.
constexpr std::size_t block_size = std::size_t{1} << 16;
// A text longer than this gets a block of its own, so that a block's tail
// left over is never large.
constexpr std::size_t largest_shared_text = block_size / 16;
// The top bits of a hash pick the shard, the low bits the slot in it.
constexpr int shard_bits = 5;
constexpr std::size_t shard_count = std::size_t{1} << shard_bits;
// Ids from here on are refused, well before the count could wrap.
constexpr Text::Id id_limit = ~Text::Id{0} - (Text::Id{1} << 16);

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

std::size_t shard_of(std::uint32_t hash) {
  return hash >> (32 - shard_bits);
}

// The id of a text of the fixed vocabulary, or fixed_text_count: most texts
// of a rule file are these, and this finds them without the index.
Text::Id fixed_id(std::string_view text) {
  for (Text::Id id = 0; id < fixed_text_count; ++id)
    if (fixed_texts[id] == text) return id;
  return fixed_text_count;
}

// Ids are handed out in the order texts are added, whichever shard adds
// them, so that they stay dense. Text::view reads the segments without a
// lock: a Text reaches a reader only after the shard's lock or some other
// hand-over has ordered its entry before the reading.
class Ids {
 public:
  Text::Id count() const { return count_.load(std::memory_order_acquire); }

  // Gives the text the next id and makes its entry.
  Text::Id add(const char* data, std::uint32_t size, std::uint32_t hash) {
    const Text::Id id = count_.fetch_add(1, std::memory_order_acq_rel);
    if (id >= id_limit) throw std::bad_alloc();
    segment_of(id)[id & (segment_size - 1)] = {data, size, hash};
    return id;
  }

 private:
  // The id's segment, made now if it is the first of it. Two threads may
  // make one at once; the second lets its own go.
  static Entry* segment_of(Text::Id id) {
    std::atomic_ref<Entry*> segment(segments[id >> segment_bits]);
    Entry* made = segment.load(std::memory_order_acquire);
    if (made) return made;
    auto fresh = std::make_unique<Entry[]>(segment_size);
    if (segment.compare_exchange_strong(made, fresh.get(), std::memory_order_acq_rel))
      return fresh.release();
    return made;
  }

  std::atomic<Text::Id> count_{fixed_text_count};
};

// The texts whose hashes start with one shard's bits: their index, and the
// arena their characters are copied into. Everything is reached under the
// mutex. Nothing is ever freed: a Text may be read until the process ends.
class Shard {
 public:
  std::mutex mutex;

  // What a look-up of the hash reads -- the index slot, the entry it
  // names, the characters -- fetched a step at a time.
  void fetch_slot(std::uint32_t hash) { fetch_ahead(&slots_[hash & mask()]); }
  void fetch_entry(std::uint32_t hash) {
    if (const Entry* entry = first_candidate(hash)) fetch_ahead(entry);
  }
  void fetch_characters(std::uint32_t hash) {
    if (const Entry* entry = first_candidate(hash)) fetch_ahead(entry->data);
  }

  Text intern(std::string_view text, std::uint32_t hash, Ids& ids) {
    std::size_t slot = hash & mask();
    for (; slots_[slot] != 0; slot = (slot + 1) & mask()) {
      const auto id = static_cast<Text::Id>(slots_[slot]);
      if (static_cast<std::uint32_t>(slots_[slot] >> 32) == hash && Text::with_id(id) == text)
        return Text::with_id(id);
    }
    if (text.size() > ~std::uint32_t{0}) throw std::bad_alloc();
    const Text::Id id = ids.add(copy(text), static_cast<std::uint32_t>(text.size()), hash);
    slots_[slot] = std::uint64_t{hash} << 32 | id;
    if (2 * ++indexed_ > slots_.size()) grow_index(2 * slots_.size());
    return Text::with_id(id);
  }

 private:
  static constexpr std::size_t first_slots = 256;

  std::size_t mask() const { return slots_.size() - 1; }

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
  std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(first_slots, 0);
  std::size_t indexed_ = 0;
  char* block_at_ = nullptr;
  char* block_end_ = nullptr;
};

class TextStore {
 public:
  Text intern(std::string_view text) {
    if (const Text::Id id = fixed_id(text); id < fixed_text_count) return Text::with_id(id);
    const std::uint32_t hash = hash_of(text);
    Shard& shard = shards_[shard_of(hash)];
    const std::lock_guard lock(shard.mutex);
    return shard.intern(text, hash, ids_);
  }

  // Interns the texts into ids, as intern would one at a time, a batch at a
  // time.
  void intern_all(std::span<const std::string_view> texts, Text* ids) {
    for (std::size_t first = 0; first < texts.size(); first += batch_size) {
      const std::size_t count = std::min(batch_size, texts.size() - first);
      intern_batch(texts.subspan(first, count), ids + first);
    }
  }

  Text::Id count() const { return ids_.count(); }

 private:
  struct Lookup {
    std::uint32_t index;  // in the batch
    std::uint32_t hash;
  };

  // Enough texts that each shard gets enough of them for its fetches from
  // memory to overlap, few enough that what they fetch stays in the cache.
  static constexpr std::size_t batch_size = 64 * shard_count;

  // The batch's texts are sorted by shard, and each shard's are looked up
  // under one taking of its lock. What they read is fetched for all of them
  // a step at a time, so that the waits for memory overlap instead of
  // following one another.
  void intern_batch(std::span<const std::string_view> texts, Text* ids) {
    std::array<std::uint16_t, shard_count + 1> starts{};
    std::array<Lookup, batch_size> hashed;
    std::size_t looked_up = 0;
    for (std::size_t index = 0; index < texts.size(); ++index) {
      const Text::Id id = fixed_id(texts[index]);
      ids[index] = Text::with_id(id);
      if (id < fixed_text_count) continue;
      hashed[looked_up++] = {static_cast<std::uint32_t>(index), hash_of(texts[index])};
      ++starts[shard_of(hashed[looked_up - 1].hash) + 1];
    }
    for (std::size_t shard = 0; shard < shard_count; ++shard) starts[shard + 1] += starts[shard];
    std::array<Lookup, batch_size> sorted;
    std::array<std::uint16_t, shard_count> next;
    std::copy_n(starts.begin(), shard_count, next.begin());
    for (std::size_t at = 0; at < looked_up; ++at)
      sorted[next[shard_of(hashed[at].hash)]++] = hashed[at];
    // A shard another thread holds is come back to after the others, and
    // waited for only at the last: a thread that waits for a lock sleeps,
    // and is woken at a cost far above interning its share of a batch.
    std::array<std::uint8_t, shard_count> held;
    std::size_t left = 0;
    for (std::size_t shard = 0; shard < shard_count; ++shard)
      if (starts[shard] != starts[shard + 1]) held[left++] = static_cast<std::uint8_t>(shard);
    for (int round = 0; left > 0; ++round) {
      std::size_t still_held = 0;
      for (std::size_t index = 0; index < left; ++index) {
        const std::size_t shard = held[index];
        std::unique_lock lock(shards_[shard].mutex, std::defer_lock);
        if (round == tries_before_waiting) {
          lock.lock();
        } else if (!lock.try_lock()) {
          held[still_held++] = held[index];
          continue;
        }
        intern_in(shards_[shard], texts, ids,
                  std::span(sorted.data() + starts[shard], sorted.data() + starts[shard + 1]));
      }
      left = still_held;
    }
  }

  static constexpr int tries_before_waiting = 3;

  // Under the shard's lock.
  void intern_in(Shard& shard, std::span<const std::string_view> texts, Text* ids,
                 std::span<const Lookup> lookups) {
    for (const Lookup& lookup : lookups) shard.fetch_slot(lookup.hash);
    for (const Lookup& lookup : lookups) shard.fetch_entry(lookup.hash);
    for (const Lookup& lookup : lookups) shard.fetch_characters(lookup.hash);
    for (const Lookup& lookup : lookups)
      ids[lookup.index] = shard.intern(texts[lookup.index], lookup.hash, ids_);
  }

  Ids ids_;
  std::array<Shard, shard_count> shards_;
};

// Made at the first intern and never destroyed, so that a Text stays
// readable in any destructor that runs at exit.
TextStore& store() {
  static TextStore* const the_store = new TextStore;
  return *the_store;
}

}  // namespace

Text::Text(std::string_view text) : Text(store().intern(text)) {}

Text TextInterner::operator()(std::string_view text) {
  return store().intern(text);
}

void TextInterner::operator()(std::span<const std::string_view> texts, Text* ids) {
  store().intern_all(texts, ids);
}

std::ostream& operator<<(std::ostream& out, Text text) {
  return out << text.view();
}

Text::Id text_count() {
  return store().count();
}

}  // namespace voq
