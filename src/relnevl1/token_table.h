// A table from token texts to what a compiler made of them, for the few
// hundred distinct tokens of a rule set looked up once per token of every
// formula: open addressing over a power-of-two table of slots, each text
// hashed once per lookup and compared only when its hash matches.
#pragma once
#include <cstdint>
#include <cstring>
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
    if (entries_.empty()) return nullptr;
    const std::uint32_t hash = hash_of(text);
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const std::uint32_t entry = slots_[slot];
      if (entry == 0) return nullptr;
      const Entry& found = entries_[entry - 1];
      if (found.hash == hash && found.text == text) return &found.value;
    }
  }

  // Adds a text that is not in the table.
  const Value& add(std::string_view text, Value value) {
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    const std::uint32_t hash = hash_of(text);
    entries_.push_back({std::string(text), hash, std::move(value)});
    place(entries_.size() - 1);
    return entries_.back().value;
  }

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    std::uint32_t hash;
    Value value;
  };

  // FNV-1a: tokens are short, so a byte at a time is enough.
  static std::uint32_t hash_of(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char byte : text) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    return hash;
  }

  void place(std::size_t entry) {
    std::size_t slot = entries_[entry].hash & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = static_cast<std::uint32_t>(entry + 1);
  }

  void grow() {
    slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    mask_ = slots_.size() - 1;
    for (std::size_t entry = 0; entry < entries_.size(); ++entry) place(entry);
  }

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // one more than an entry's index; 0 is free
  std::size_t mask_ = 0;
};

}  // namespace voq
