// Splitting texts into lines.
#include "text/text_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace voq {
namespace {

TEST(TextLines, AFinalLineFeedOpensNoLineAndCarriageReturnsStay) {
  using Lines = std::vector<std::string_view>;
  const struct {
    std::string_view text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"a\r\nb", {"a\r", "b"}},
      {std::string_view("x\0y\nz", 5), {std::string_view("x\0y", 3), "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(text_lines(c.text), c.lines) << '"' << c.text << '"';
}

}  // namespace
}  // namespace voq
