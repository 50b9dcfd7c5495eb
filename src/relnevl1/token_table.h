// A table from token texts to what a compiler made of them, for the few
// thousand distinct tokens of a rule set looked up once per token of every
// formula. Between two formulas the evaluation works on other memory, so a
// lookup is mostly a cache miss: open addressing over slots that hold the
// text (a short one inline), its hash and its value together, one cache
// line each, makes a lookup one miss.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace voq {

template <class Value>
class TokenTable {
 public:
  // The value of the text; null when the text was never added. Valid until
  // the next add.
  const Value* find(std::string_view text) const {
    if (slots_.empty()) return nullptr;
    const std::uint32_t hash = hash_of(text);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (!slot.used) return nullptr;
      if (slot.hash == hash && slot.text == text) return &slot.value;
    }
  }

  // Adds a text that is not in the table.
  const Value& add(std::string_view text, Value value) {
    if (2 * (size_ + 1) > slots_.size()) grow();
    ++size_;
    Slot& slot = free_slot(hash_of(text));
    slot.text = text;
    slot.value = std::move(value);
    return slot.value;
  }

  std::size_t size() const { return size_; }

 private:
  struct alignas(64) Slot {
    std::uint32_t hash = 0;
    bool used = false;
    std::string text;
    Value value{};
  };

  // FNV-1a: tokens are short, so a byte at a time is enough.
  static std::uint32_t hash_of(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char byte : text) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    return hash;
  }

  // The free slot where a text of the hash goes, marked used.
  Slot& free_slot(std::uint32_t hash) {
    std::size_t at = hash & mask_;
    while (slots_[at].used) at = (at + 1) & mask_;
    Slot& slot = slots_[at];
    slot.hash = hash;
    slot.used = true;
    return slot;
  }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (Slot& slot : old) {
      if (!slot.used) continue;
      Slot& moved = free_slot(slot.hash);
      moved.text = std::move(slot.text);
      moved.value = std::move(slot.value);
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace voq
