// The store of interned texts: each text's id, size and characters in arenas
// of large blocks, an entry per text in segments by id, and an
// open-addressing index by hash cut into shards, each under a lock of its
// own, so that threads that intern at once mostly take different locks.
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

// A text of at most seven characters as one word, its size in the top byte.
constexpr std::size_t longest_packed_text = 7;
constexpr std::uint64_t packed(std::string_view text) {
  std::uint64_t word = std::uint64_t{text.size()} << 56;
  for (std::size_t at = 0; at < text.size(); ++at)
    word |= std::uint64_t{static_cast<unsigned char>(text[at])} << 8 * at;
  return word;
}

constexpr auto fixed_words = [] {
  std::array<std::uint64_t, fixed_text_count> words{};
  for (std::size_t id = 0; id < fixed_text_count; ++id) {
    if (fixed_texts[id].size() > longest_packed_text) throw "a fixed text too long to pack";
    words[id] = packed(fixed_texts[id]);
  }
  return words;
}();

// The id of a text of the fixed vocabulary, or fixed_text_count: most texts
// of a rule file are these, and this finds them without the index, and
// without comparing characters, which took more than the index did.
Text::Id fixed_id(std::string_view text) {
  if (text.size() > longest_packed_text) return fixed_text_count;
  const std::uint64_t word = packed(text);
  Text::Id id = 0;
  while (id < fixed_text_count && fixed_words[id] != word) ++id;
  return id;
}

// Ids are handed out in the order texts are added, a shard's new texts of
// one look-up at a time, so that they stay dense and each look-up claims its
// ids at once. Text::view reads the segments without a lock: a Text reaches
// a reader only after the shard's lock or some other hand-over has ordered
// its entry before the reading.
class Ids {
 public:
  Text::Id count() const { return count_.load(std::memory_order_acquire); }

  // The first of count ids that follow one another, claimed now.
  Text::Id claim(std::size_t count) {
    const Text::Id first =
        count_.fetch_add(static_cast<Text::Id>(count), std::memory_order_acq_rel);
    if (first >= id_limit - count) throw std::bad_alloc();
    return first;
  }

  // Makes the entry of a claimed id: its characters, after their count.
  static void set(Text::Id id, const char* data) {
    segment_of(id)[id & (segment_size - 1)] = {data};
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

// A text to look up: where it is among the texts given, and its hash.
struct Lookup {
  std::uint32_t index;
  std::uint32_t hash;
};

// The most texts one look-up in a shard takes.
constexpr std::size_t batch_size = 64 * shard_count;

// The texts whose hashes start with one shard's bits: their index, and the
// arena their records are copied into. A record is a text's id and size and
// then its characters, so that a look-up that finds the hash in the index
// reads one place more, instead of the text's entry and then its
// characters. Everything is reached under the mutex. Nothing is ever freed:
// a Text may be read until the process ends.
class Shard {
 public:
  std::mutex mutex;

  // What a look-up of the hash reads -- the index slot, then the record it
  // names -- fetched a step at a time.
  void fetch_slot(std::uint32_t hash) { fetch_ahead(&slots_[hash & mask()]); }
  void fetch_record(std::uint32_t hash) {
    const std::uint64_t slot = slots_[hash & mask()];
    if (slot != 0 && hash_in(slot) == hash) fetch_ahead(record_at(location_in(slot)));
  }

  // Interns the texts of the lookups, ids[lookup.index] the Text of
  // texts[lookup.index], as one intern each in their order would. The new
  // texts are indexed at once at places that stand for them, so that a
  // repeat among the lookups finds its first, and are given their ids and
  // records at the end, the ids all claimed together.
  void intern(std::span<const std::string_view> texts, std::span<const Lookup> lookups, Text* ids,
              Ids& store_ids) {
    make_room(lookups.size());
    std::array<Fresh, batch_size> fresh;
    std::size_t fresh_count = 0;
    std::array<std::uint32_t, batch_size> repeats;  // of fresh texts, ids holding their place
    std::size_t repeat_count = 0;
    for (const Lookup& lookup : lookups) {
      const std::string_view text = texts[lookup.index];
      std::size_t slot = lookup.hash & mask();
      for (; slots_[slot] != 0; slot = (slot + 1) & mask())
        if (hash_in(slots_[slot]) == lookup.hash &&
            text_at(location_in(slots_[slot]), texts, fresh) == text)
          break;
      const std::uint32_t location = location_in(slots_[slot]);
      if (slots_[slot] == 0) {
        fresh[fresh_count++] = {slot, lookup.index};
        slots_[slot] = std::uint64_t{lookup.hash} << 32 | fresh_count;
      } else if (is_fresh(location)) {
        ids[lookup.index] = Text::with_id(location - 1);
        repeats[repeat_count++] = lookup.index;
      } else {
        ids[lookup.index] = Text::with_id(id_at(location));
      }
    }
    if (fresh_count == 0) return;
    const std::span<const Fresh> added(fresh.data(), fresh_count);
    try {
      const Text::Id first = store_ids.claim(fresh_count);
      for (std::size_t place = 0; place < fresh_count; ++place)
        add(texts[added[place].index], first + place, added[place], ids);
      for (std::size_t repeat = 0; repeat < repeat_count; ++repeat)
        ids[repeats[repeat]] = Text::with_id(first + ids[repeats[repeat]].id());
    } catch (...) {
      // No grow came between, and every text indexed before lies on a path
      // that meets none of these slots: emptying them leaves the index as
      // it was.
      for (const Fresh& text : added) slots_[text.slot] = 0;
      throw;
    }
    indexed_ += fresh_count;
  }

 private:
  static constexpr std::size_t first_slots = 256;
  // A record's place: (its block's number from 1) << offset_bits | its
  // offset in the block. A place in block 0 stands for the text new to a
  // look-up that is numbered so among them, from 1.
  static constexpr int offset_bits = 16;
  static_assert(block_size <= std::size_t{1} << offset_bits);
  static constexpr std::size_t most_blocks = (std::size_t{1} << (32 - offset_bits)) - 1;
  // A record's id and size, before its characters: the size next to them,
  // where text_store::size_of reads it.
  static constexpr std::size_t header_size = 2 * sizeof(std::uint32_t);

  // A text new to a look-up: its slot in the index, and where it is among
  // the texts given.
  struct Fresh {
    std::size_t slot;
    std::uint32_t index;
  };

  std::size_t mask() const { return slots_.size() - 1; }
  static std::uint32_t hash_in(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot >> 32);
  }
  static std::uint32_t location_in(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
  static bool is_fresh(std::uint32_t location) { return location >> offset_bits == 0; }

  const char* record_at(std::uint32_t location) const {
    return blocks_[(location >> offset_bits) - 1] +
           (location & ((std::uint32_t{1} << offset_bits) - 1));
  }
  Text::Id id_at(std::uint32_t location) const {
    Text::Id id;
    std::memcpy(&id, record_at(location), sizeof id);
    return id;
  }

  // The characters of an indexed text, which may be new to this look-up.
  std::string_view text_at(std::uint32_t location, std::span<const std::string_view> texts,
                           std::span<const Fresh> fresh) const {
    if (is_fresh(location)) return texts[fresh[location - 1].index];
    const text_store::Entry characters{record_at(location) + header_size};
    return {characters.data, text_store::size_of(characters)};
  }

  // Gives a text new to the look-up its id and its record.
  void add(std::string_view text, Text::Id id, const Fresh& fresh, Text* ids) {
    if (text.size() > ~std::uint32_t{0} - header_size) throw std::bad_alloc();
    const std::uint32_t hash = hash_in(slots_[fresh.slot]);
    const std::uint32_t location = copy(text, id);
    Ids::set(id, record_at(location) + header_size);
    slots_[fresh.slot] = std::uint64_t{hash} << 32 | location;
    ids[fresh.index] = Text::with_id(id);
  }

  // Grows the index so that it stays at most half full with count more.
  void make_room(std::size_t count) {
    std::size_t size = slots_.size();
    while (2 * (indexed_ + count) > size) size *= 2;
    if (size != slots_.size()) grow_index(size);
  }

  void place(std::uint64_t entry) {
    std::size_t slot = hash_in(entry) & mask();
    while (slots_[slot] != 0) slot = (slot + 1) & mask();
    slots_[slot] = entry;
  }

  void grow_index(std::size_t size) {
    std::vector<std::uint64_t> old(size, 0);
    old.swap(slots_);
    for (const std::uint64_t entry : old)
      if (entry != 0) place(entry);
  }

  // Copies the text's record into the arena; its place.
  std::uint32_t copy(std::string_view text, Text::Id id) {
    const std::size_t size = header_size + text.size();
    std::size_t block;
    char* at;
    if (size > largest_shared_text) {
      block = new_block(size);
      at = blocks_.back();
    } else {
      if (static_cast<std::size_t>(block_end_ - block_at_) < size) {
        block_ = new_block(block_size);
        block_at_ = blocks_.back();
        block_end_ = block_at_ + block_size;
      }
      block = block_;
      at = block_at_;
      block_at_ += size;
    }
    const auto text_size = static_cast<std::uint32_t>(text.size());
    std::memcpy(at, &id, sizeof id);
    std::memcpy(at + sizeof id, &text_size, sizeof text_size);
    std::memcpy(at + header_size, text.data(), text.size());
    return static_cast<std::uint32_t>(block << offset_bits | (at - blocks_[block - 1]));
  }

  // Makes a block of the size after the others; its number.
  std::size_t new_block(std::size_t size) {
    if (blocks_.size() == most_blocks) throw std::bad_alloc();
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(new char[size]);
    return blocks_.size();
  }

  // hash << 32 | the text's place; 0 is empty. The fixed vocabulary is
  // never here: it is found by fixed_id first.
  std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(first_slots, 0);
  std::size_t indexed_ = 0;
  std::vector<char*> blocks_;
  std::size_t block_ = 0;  // the number of the block being filled
  char* block_at_ = nullptr;
  char* block_end_ = nullptr;
};

class TextStore {
 public:
  Text intern(std::string_view text) {
    if (const Text::Id id = fixed_id(text); id < fixed_text_count) return Text::with_id(id);
    const std::uint32_t hash = hash_of(text);
    Shard& shard = shards_[shard_of(hash)];
    const Lookup lookup{0, hash};
    Text id;
    const std::lock_guard lock(shard.mutex);
    shard.intern(std::span(&text, 1), std::span(&lookup, 1), &id, ids_);
    return id;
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
    for (const Lookup& lookup : lookups) shard.fetch_record(lookup.hash);
    shard.intern(texts, lookups, ids, ids_);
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
