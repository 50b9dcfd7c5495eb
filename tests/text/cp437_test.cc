// The UTF-8 decoder under the code page mapping.
#include "text/cp437.h"

#include <gtest/gtest.h>

namespace voq {
namespace {

TEST(TakeUtf8, DecodesEachLengthOfSequence) {
  const struct {
    std::string_view bytes;
    char32_t code_point;
  } cases[] = {{"a", 'a'},
               {"\xC3\xA9", 0xE9},
               {"\xE2\x82\xAC", 0x20AC},
               {"\xF0\x9F\x98\x80", 0x1F600},
               {"\xEF\xBF\xBD", 0xFFFD}};
  for (const auto& c : cases) {
    std::string_view rest = c.bytes;
    EXPECT_EQ(take_utf8(rest), c.code_point) << c.bytes;
    EXPECT_TRUE(rest.empty()) << c.bytes;
  }
}

// An overlong form would let C0 80 pose as U+0000 and put a NUL in a text.
TEST(TakeUtf8, RefusesOverlongFormsSurrogatesAndWhatLiesPastUnicode) {
  for (std::string_view bytes :
       {"\xC0\x80", "\xC1\xBF", "\xE0\x80\xAF", "\xF0\x80\x80\x80", "\xED\xA0\x80", "\xED\xBF\xBF",
        "\xF4\x90\x80\x80", "\xC3", "\xC3x", "\x80", "\xFF"}) {
    std::string_view rest = bytes;
    EXPECT_FALSE(take_utf8(rest).has_value()) << testing::PrintToString(bytes);
    EXPECT_EQ(rest.size(), bytes.size() - 1) << "one byte is taken off";
  }
  EXPECT_EQ(utf8_to_cp437("a\xC0\x80"
                          "b"),
            "ab");
}

}  // namespace
}  // namespace voq
