// The key index: lookups, additions and removals agree with an ordinary map
// through long runs of changes, also when the keys crowd into a few probe
// runs that wrap around the end of the slots.
#include "kb/key_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace voq {
namespace {

struct Entry {
  std::string text;
  std::size_t hash;
  int value = 0;

  std::string_view key() const { return text; }
  static Entry* make(std::string_view key, std::size_t hash) {
    return new Entry{std::string(key), hash};
  }
  static void destroy(Entry* entry) { delete entry; }
};

// Three hashes for all keys, homed in the last three slots whatever their number.
struct CrowdingHash {
  std::size_t operator()(std::string_view key) const { return ~std::size_t{0} - key.size() % 3; }
};

std::string key_text(unsigned number) {
  return "key " + std::to_string(number);
}

// Checks every key that may be in the index against the map.
template <class Index>
void expect_same(const Index& index, const std::map<std::string, int>& expected,
                 unsigned key_count) {
  ASSERT_EQ(index.size(), expected.size());
  for (unsigned number = 0; number < key_count; ++number) {
    const std::string key = key_text(number);
    const Entry* entry = index.find(key);
    const auto found = expected.find(key);
    ASSERT_EQ(entry != nullptr, found != expected.end()) << key;
    if (!entry) continue;
    ASSERT_EQ(entry->value, found->second) << key;
    ASSERT_EQ(entry->key(), key);
  }
}

template <class Index>
void agree_with_a_map(unsigned key_count, int steps) {
  Index index;
  std::map<std::string, int> expected;
  unsigned state = 2024;
  auto next_random = [&state] { return (state = state * 1103515245 + 12345) >> 16; };
  for (int step = 0; step < steps; ++step) {
    const std::string key = key_text(next_random() % key_count);
    if (next_random() % 3 != 0) {
      ++index.find_or_add(key).value;
      ++expected[key];
    } else if (Entry* entry = index.find(key)) {
      index.erase(entry);
      expected.erase(key);
    }
    if (step % 97 == 0) {
      SCOPED_TRACE("step " + std::to_string(step));
      ASSERT_NO_FATAL_FAILURE(expect_same(index, expected, key_count));
    }
    if (step == steps / 2) {
      index.clear();
      expected.clear();
    }
  }
  expect_same(index, expected, key_count);
}

TEST(KeyIndex, AgreesWithAMapThroughAnySequenceOfAdditionsAndRemovals) {
  agree_with_a_map<KeyIndex<Entry>>(300, 20000);
}

TEST(KeyIndex, AgreesWithAMapWhenKeysShareProbeRunsAcrossTheEndOfTheSlots) {
  agree_with_a_map<KeyIndex<Entry, CrowdingHash>>(60, 6000);
}

TEST(KeyIndex, AnEmptyKeyIsAKeyLikeAnyOther) {
  KeyIndex<Entry> index;
  EXPECT_EQ(index.find(""), nullptr);
  Entry& entry = index.find_or_add("");
  EXPECT_EQ(&index.find_or_add(""), &entry);
  EXPECT_EQ(index.find(""), &entry);
  EXPECT_EQ(index.size(), 1u);
}

}  // namespace
}  // namespace voq
