// Records interned on a second thread: the same records one-by-one interning
// gives, taken in any order, and a failure reaching whoever takes a record
// it left undone.
#include "infer/record_interning.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace voq {
namespace {

// Many records over few texts, so that equal records come again.
VoqRecord record_of(std::size_t index) {
  const std::string conclusion = "c" + std::to_string(index % 700);
  return {"s",
          "r",
          conclusion,
          "pos",
          "p" + std::to_string(index % 3),
          "dummy",
          "dummy",
          static_cast<double>(index % 5) / 4};
}

TEST(RecordInterning, GivesTheRecordsOfOneByOneInterningInAnyOrder) {
  constexpr std::size_t count = 2200;  // several batches
  RecordInterning records(count, record_of);
  for (std::size_t index = count; index-- > 0;) {
    const InternedRecord interned = records[index];
    EXPECT_EQ(interned.record(), record_of(index));
    EXPECT_EQ(interned, InternedRecord(record_of(index)));
  }
  EXPECT_EQ(records[3], records[2103]);  // the same record again
}

TEST(RecordInterning, PassesOnWhatTheInterningThrew) {
  RecordInterning records(1000, [](std::size_t index) {
    if (index == 600) throw std::runtime_error("no record");
    return record_of(index);
  });
  EXPECT_THROW(records[700], std::runtime_error);
  EXPECT_EQ(records[10].record(), record_of(10));  // an earlier batch was done
}

TEST(RecordInterning, StopsWhenLeftUnused) {
  // Left at once: the destructor stops the thread at its next batch.
  for (int run = 0; run < 20; ++run) RecordInterning(1'000'000, record_of);
}

}  // namespace
}  // namespace voq
