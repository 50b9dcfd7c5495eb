// The node pool: memory handed out is never handed out twice while in use,
// through growing, shrinking, emptied and refilled pools.
#include "kb/node_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace voq {
namespace {

struct Stamped {
  std::uint64_t stamp;
  std::uint64_t check;
};

using Pool = NodePool<Stamped>;

Stamped* make(Pool& pool, std::uint64_t stamp) {
  return new (pool.allocate()) Stamped{stamp, ~stamp};
}

// Every live node still holds what was put into it, then goes back.
void give_back(Stamped* node, std::uint64_t stamp) {
  ASSERT_EQ(node->stamp, stamp);
  ASSERT_EQ(node->check, ~stamp);
  Pool::deallocate(node);
}

using Live = std::vector<std::pair<Stamped*, std::uint64_t>>;

void expect_distinct_addresses(const Live& live) {
  std::vector<Stamped*> addresses;
  for (const auto& entry : live) addresses.push_back(entry.first);
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(std::adjacent_find(addresses.begin(), addresses.end()), addresses.end());
}

// Grows to many blocks, shrinks to none, and so on, with removals scattered
// everywhere in between; a shrinking pool gives back its newest nodes first
// at the end, as the why chain of a consultation unwinds.
TEST(NodePool, NeverHandsOutMemoryThatIsInUse) {
  Pool pool;
  Live live;
  unsigned state = 99;
  auto next_random = [&state] { return (state = state * 1103515245 + 12345) >> 16; };
  std::uint64_t stamp = 0;
  for (int phase = 0; phase < 5; ++phase) {
    const bool growing = phase % 2 == 0;
    for (int step = 0; step < 30000; ++step) {
      if (!live.empty() && next_random() % 3 == (growing ? 0u : 1u)) {
        const std::size_t index = next_random() % live.size();
        ASSERT_NO_FATAL_FAILURE(give_back(live[index].first, live[index].second));
        live[index] = live.back();
        live.pop_back();
      } else if (growing || next_random() % 3 == 0) {
        ++stamp;
        live.emplace_back(make(pool, stamp), stamp);
      }
    }
    expect_distinct_addresses(live);
    while (!growing && !live.empty()) {
      ASSERT_NO_FATAL_FAILURE(give_back(live.back().first, live.back().second));
      live.pop_back();
    }
  }
  for (const auto& [node, node_stamp] : live) give_back(node, node_stamp);
}

}  // namespace
}  // namespace voq
