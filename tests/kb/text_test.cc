// Interned texts: one id for each distinct text, the same whichever way it is
// interned.
#include "kb/text.h"

#include <gtest/gtest.h>

#include <string>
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
// ids in the order they come, from the next free one on.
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
  EXPECT_EQ(ids[0].id(), first_new);
  EXPECT_EQ(ids[5], ids[0]);
  EXPECT_EQ(ids[6].id(), first_new + 1);
  EXPECT_EQ(ids[8].id(), first_new + 2);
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
  for (std::size_t index = 0; index + 1 < texts.size(); ++index) {
    ASSERT_EQ(ids[index].id(), first_new + index);
    ASSERT_EQ(ids[index].view(), texts[index]);
  }
  EXPECT_EQ(ids.back(), ids[17]);
  EXPECT_EQ(interned_as_batch(texts), ids);
}

}  // namespace
}  // namespace voq
