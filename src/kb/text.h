// Texts interned once: every distinct text of the facts lives once in one
// store of the process, and a fact holds a Text, a small integer id of it.
// Two Texts are equal exactly when their ids are; reading one's characters
// costs two memory loads.
//
// The store is one for the process, not one per knowledge base, because facts
// are values: they are copied between knowledge bases (a snapshot, a replay,
// the tests), and a Text must mean the same text wherever it goes. A text,
// once interned, stays until the process ends; the texts of a rule set are
// interned when it is loaded or typed, and a rule set loaded again takes no
// more room. Interning may happen on any thread; reading a Text's
// characters takes no lock.
#pragma once
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "kb/fetch_ahead.h"

namespace voq {

// The stored vocabulary of rule records (named in kb/vocabulary.h), interned
// first at the ids of their places here; the empty text is id 0.
inline constexpr std::string_view fixed_texts[] = {"",    "s",   "a",     "o", "f",
                                                   "pos", "neg", "dummy", "r", "n"};
inline constexpr std::uint32_t fixed_text_count = std::size(fixed_texts);

class Text {
 public:
  using Id = std::uint32_t;

  // The empty text.
  constexpr Text() = default;
  // The Text of these characters, interned now if it is new.
  Text(std::string_view text);  // NOLINT(google-explicit-constructor): a text is a text
  Text(const char* text) : Text(std::string_view(text)) {}         // NOLINT
  Text(const std::string& text) : Text(std::string_view(text)) {}  // NOLINT

  // A Text by its id, for the fixed vocabulary (kb/vocabulary.h).
  static constexpr Text with_id(Id id) {
    Text text;
    text.id_ = id;
    return text;
  }

  constexpr std::string_view view() const;                        // below
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  operator std::string() const { return std::string(view()); }    // NOLINT
  const char* data() const { return view().data(); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return id_ == 0; }
  auto begin() const { return view().begin(); }
  auto end() const { return view().end(); }
  constexpr Id id() const { return id_; }

  friend constexpr bool operator==(Text a, Text b) { return a.id_ == b.id_; }
  friend bool operator==(Text a, std::string_view b) { return a.view() == b; }
  friend bool operator==(Text a, const std::string& b) { return a.view() == b; }
  friend bool operator==(Text a, const char* b) { return a.view() == b; }
  // By the characters, as the texts themselves sort.
  friend std::strong_ordering operator<=>(Text a, Text b) { return a.view() <=> b.view(); }
  friend std::strong_ordering operator<=>(Text a, std::string_view b) { return a.view() <=> b; }

  friend std::string operator+(Text a, Text b) { return std::string(a.view()) += b.view(); }
  friend std::string operator+(Text a, std::string_view b) { return std::string(a.view()) += b; }
  friend std::string operator+(Text a, const char* b) { return std::string(a.view()) += b; }
  friend std::string operator+(Text a, char b) { return std::string(a.view()) += b; }
  friend std::string operator+(std::string a, Text b) { return a += b.view(); }
  friend std::string operator+(const char* a, Text b) { return std::string(a) += b.view(); }

 private:
  Id id_ = 0;
};

namespace text_store {
// Where the characters of each text are: the texts past the fixed vocabulary
// in segments of 2^16, made as they fill and never moved or freed. The
// characters follow their count, four bytes in the machine's order.
struct Entry {
  const char* data;
};
inline std::uint32_t size_of(Entry entry) {
  std::uint32_t size;
  std::memcpy(&size, entry.data - sizeof size, sizeof size);
  return size;
}
inline constexpr int segment_bits = 16;
extern Entry* segments[std::size_t{1} << (32 - segment_bits)];
// The entry of an id past the fixed vocabulary, once its segment is made.
// The segment is read as an atomic, without ordering, because another thread
// may at once try to make it (and find it made): whoever holds the id has
// been ordered after its making.
inline Entry& entry_of(std::uint32_t id) {
  Entry* const segment =
      std::atomic_ref<Entry*>(segments[id >> segment_bits]).load(std::memory_order_relaxed);
  return segment[id & ((std::uint32_t{1} << segment_bits) - 1)];
}
}  // namespace text_store

std::ostream& operator<<(std::ostream& out, Text text);

// Asks for a text's entry, and later for its characters, ahead of reading it:
// a walk over texts interned far apart waits for memory at each of them.
inline void fetch_entry_ahead(Text text);       // below
inline void fetch_characters_ahead(Text text);  // once its entry is fetched

// Interns many texts at once, for a loader that interns millions: each
// batch of them takes each shard's lock once, and the store's memory is
// fetched ahead for the whole batch. Any number of interners may work at once
// on different threads, beside any other interning.
class TextInterner {
 public:
  Text operator()(std::string_view text);
  // Interns the texts, ids[i] the Text of texts[i], exactly as one call each
  // would: a repeat gets the id of the first. New texts get the next free ids,
  // in an order of the store's choosing.
  void operator()(std::span<const std::string_view> texts, Text* ids);
};

// The number of texts interned so far; every Text's id is below it.
Text::Id text_count();

constexpr std::string_view Text::view() const {
  if (id_ < fixed_text_count) return fixed_texts[id_];
  const text_store::Entry entry = text_store::entry_of(id_);
  return {entry.data, text_store::size_of(entry)};
}

inline void fetch_entry_ahead(Text text) {
  if (text.id() >= fixed_text_count) fetch_ahead(&text_store::entry_of(text.id()));
}
inline void fetch_characters_ahead(Text text) {
  if (text.id() >= fixed_text_count) fetch_ahead(text_store::entry_of(text.id()).data);
}

}  // namespace voq

template <>
struct std::hash<voq::Text> {
  std::size_t operator()(voq::Text text) const { return text.id(); }
};
