// The key index of a fact table: a hash map from key texts to entries that
// never move while they are in it. Open addressing with linear probing keeps
// each key's hash in its slot, so a lookup reads the slot array and then only
// the entry whose hash matches; loading a large rule file makes one lookup per
// fact, and chained buckets cost it several dependent cache misses more.
#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace voq {

// Entry has static make(key, hash) and destroy(entry), which make and delete
// an entry, the member hash and key(), both kept unchanged from make.
template <class Entry, class Hash = std::hash<std::string_view>>
class KeyIndex {
 public:
  KeyIndex() = default;
  KeyIndex(const KeyIndex&) = delete;
  KeyIndex& operator=(const KeyIndex&) = delete;
  ~KeyIndex() { clear(); }

  // The entry of the key, or null when the key has none.
  Entry* find(std::string_view key) const {
    if (count_ == 0) return nullptr;
    const std::size_t hash = hash_of(key);
    for (std::size_t place = hash & mask(); slots_[place].entry; place = after(place))
      if (is_entry_of(slots_[place], hash, key)) return slots_[place].entry;
    return nullptr;
  }

  // The entry of the key, made when the key had none.
  Entry& find_or_add(std::string_view key) { return find_or_add(key, hash_of(key)); }
  // The same, given the key's hash_of.
  Entry& find_or_add(std::string_view key, std::size_t hash) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t place = hash & mask();
    for (; slots_[place].entry; place = after(place))
      if (is_entry_of(slots_[place], hash, key)) return *slots_[place].entry;
    slots_[place] = {hash, Entry::make(key, hash)};
    ++count_;
    return *slots_[place].entry;
  }

  // Starts reading the slot where a lookup of the hash begins, so that a
  // caller with other work to do before the lookup need not wait for it.
  void prefetch(std::size_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask()]);
  }

  static std::size_t hash_of(std::string_view key) { return Hash{}(key); }

  // Deletes an entry of this index.
  void erase(Entry* entry) {
    std::size_t gap = entry->hash & mask();
    while (slots_[gap].entry != entry) gap = after(gap);
    Entry::destroy(entry);
    // Later slots of the same probe run move back into the gap, so that no
    // entry is cut off from its home slot by an empty one.
    for (std::size_t place = after(gap); slots_[place].entry; place = after(place)) {
      const std::size_t home = slots_[place].hash & mask();
      if (((place - home) & mask()) < ((place - gap) & mask())) continue;
      slots_[gap] = slots_[place];
      gap = place;
    }
    slots_[gap] = {};
    --count_;
  }

  // Deletes every entry and gives back the slots.
  void clear() {
    std::vector<Slot> slots = std::move(slots_);
    slots_.clear();
    count_ = 0;
    for (const Slot& slot : slots)
      if (slot.entry) Entry::destroy(slot.entry);
  }

  std::size_t size() const { return count_; }

 private:
  struct Slot {
    std::size_t hash = 0;
    Entry* entry = nullptr;  // null: empty
  };

  static bool is_entry_of(const Slot& slot, std::size_t hash, std::string_view key) {
    return slot.hash == hash && slot.entry->key() == key;
  }
  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t after(std::size_t place) const { return (place + 1) & mask(); }

  // Doubles the slots (a power of two, at most half of them used).
  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(16, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (!slot.entry) continue;
      std::size_t place = slot.hash & mask();
      while (slots_[place].entry) place = after(place);
      slots_[place] = slot;
    }
  }

  std::vector<Slot> slots_;  // empty, or a power of two in size
  std::size_t count_ = 0;
};

}  // namespace voq
