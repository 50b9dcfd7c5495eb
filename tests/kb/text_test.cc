// Interned texts: one id for each distinct text, the same whichever way it is
// interned.
#include "kb/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace voq {
namespace {

std::vector<Text> interned_as_batch(const std::vector<std::string_view>& texts) {
  std::vector<Text> ids(texts.size());
  TextInterner intern;
  intern(texts, ids.data());
  return ids;
}

// A batch gives every text the Text it would get alone: the fixed vocabulary
// at its ids, a repeat within the batch the id of its first, and new texts
// the next free ids, none left out.
TEST(TextInterner, ABatchInternsAsOneCallEachWould) {
  const Text known("batch test: known before");
  const Text::Id first_new = text_count();
  const std::vector<std::string_view> texts = {
      "batch test: new",          "dummy", "",
      "batch test: known before", "pos",   "batch test: new",
      "batch test: newer",        "s",     "batch test: new\n"};
  const std::vector<Text> ids = interned_as_batch(texts);
  for (std::size_t index = 0; index < texts.size(); ++index) {
    EXPECT_EQ(ids[index].view(), texts[index]) << index;
    EXPECT_EQ(ids[index], Text(texts[index])) << index;
  }
  EXPECT_EQ(ids[1].id(), 7u);
  EXPECT_TRUE(ids[2].empty());
  EXPECT_EQ(ids[3], known);
  EXPECT_EQ(ids[5], ids[0]);
  std::set<Text::Id> new_ids = {ids[0].id(), ids[6].id(), ids[8].id()};
  EXPECT_EQ(new_ids, (std::set<Text::Id>{first_new, first_new + 1, first_new + 2}));
  EXPECT_EQ(text_count(), first_new + 3);
}

// Enough new texts in one batch that the index grows while it is interned.
TEST(TextInterner, ABatchThatOutgrowsTheIndexKeepsEveryText) {
  std::vector<std::string> characters;
  for (int index = 0; index < 100'000; ++index)
    characters.push_back("growing batch text " + std::to_string(index));
  characters.push_back("growing batch text 17");
  const std::vector<std::string_view> texts(characters.begin(), characters.end());
  const Text::Id first_new = text_count();
  const std::vector<Text> ids = interned_as_batch(texts);
  std::vector<bool> given(texts.size() - 1);
  for (std::size_t index = 0; index + 1 < texts.size(); ++index) {
    ASSERT_EQ(ids[index].view(), texts[index]);
    ASSERT_GE(ids[index].id(), first_new);
    ASSERT_LT(ids[index].id() - first_new, given.size());
    ASSERT_FALSE(given[ids[index].id() - first_new]) << index;
    given[ids[index].id() - first_new] = true;
  }
  EXPECT_EQ(ids.back(), ids[17]);
  EXPECT_EQ(interned_as_batch(texts), ids);
}

// Threads that intern the same texts at once, in batches and one by one,
// agree on each text's one id, and the new ids stay dense.
TEST(TextInterner, ThreadsInterningAtOnceAgreeOnEveryId) {
  std::vector<std::string> characters;
  for (int index = 0; index < 20'000; ++index)
    characters.push_back("shared thread text " + std::to_string(index));
  const std::vector<std::string_view> texts(characters.begin(), characters.end());
  const Text::Id first_new = text_count();
  constexpr int thread_count = 4;
  std::vector<std::vector<Text>> ids(thread_count, std::vector<Text>(texts.size()));
  std::vector<std::thread> threads;
  for (int thread = 0; thread < thread_count; ++thread)
    threads.emplace_back([&, thread] {
      if (thread % 2 == 0) {
        TextInterner()(texts, ids[thread].data());
      } else {
        for (std::size_t index = texts.size(); index-- > 0;)
          ids[thread][index] = Text(texts[index]);
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int thread = 1; thread < thread_count; ++thread) EXPECT_EQ(ids[thread], ids[0]) << thread;
  for (std::size_t index = 0; index < texts.size(); ++index)
    ASSERT_EQ(ids[0][index].view(), texts[index]);
  EXPECT_EQ(text_count(), first_new + texts.size());
}

}  // namespace
}  // namespace voq
