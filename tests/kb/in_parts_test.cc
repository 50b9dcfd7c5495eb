// Work split into parts side by side: every part runs once, the split
// covers every item, and a part's exception reaches the caller after the
// other parts are done.
#include "kb/in_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace voq {
namespace {

TEST(InParts, SplitsEveryItemIntoPartsOfAlmostEqualSize) {
  for (const std::size_t items : {0u, 1u, 7u, 8u, 100u, 1001u}) {
    for (std::size_t parts = 1; parts <= 8; ++parts) {
      EXPECT_EQ(part_start(items, parts, 0), 0u);
      EXPECT_EQ(part_start(items, parts, parts), items);
      for (std::size_t part = 0; part < parts; ++part) {
        const std::size_t size =
            part_start(items, parts, part + 1) - part_start(items, parts, part);
        EXPECT_LE(size, items / parts + 1) << items << " in " << parts;
        EXPECT_GE(size, items / parts) << items << " in " << parts;
      }
    }
  }
  EXPECT_EQ(parts_for(10, 100), 1u);
  EXPECT_GE(parts_for(1000000, 100), 1u);
  EXPECT_LE(parts_for(1000000, 100), 8u);
}

TEST(InParts, RunsEveryPartOnceAndRethrowsAPartsException) {
  std::vector<std::atomic<int>> runs(6);
  in_parts(runs.size(), [&](std::size_t part) { ++runs[part]; });
  for (const auto& count : runs) EXPECT_EQ(count, 1);

  std::vector<std::atomic<int>> done(6);
  EXPECT_THROW(in_parts(done.size(),
                        [&](std::size_t part) {
                          if (part == 3) throw std::runtime_error("part 3");
                          ++done[part];
                        }),
               std::runtime_error);
  for (std::size_t part = 0; part < done.size(); ++part) EXPECT_EQ(done[part], part == 3 ? 0 : 1);
}

}  // namespace
}  // namespace voq
