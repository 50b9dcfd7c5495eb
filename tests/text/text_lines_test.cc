// Splitting texts into lines.
#include "text/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The pieces are whole lines, together the whole text, each ending at the
// first line feed at or past the bytes asked for.
TEST(TextLines, WholeLinesAreTakenOffAPieceAtATime) {
  using Pieces = std::vector<std::string_view>;
  const struct {
    std::string_view text;
    std::size_t bytes;
    Pieces pieces;
  } cases[] = {
      {"ab\ncd\nef\n", 4, {"ab\ncd\n", "ef\n"}},
      {"ab\ncd\nef\n", 3, {"ab\n", "cd\n", "ef\n"}},
      {"ab\ncd\nef", 100, {"ab\ncd\nef"}},
      {"abcdef", 2, {"abcdef"}},
      {"abc\ndef", 5, {"abc\ndef"}},
      {"\n\n\n", 1, {"\n", "\n", "\n"}},
  };
  for (const auto& c : cases) {
    Pieces pieces;
    for (std::string_view rest = c.text; !rest.empty();)
      pieces.push_back(take_whole_lines(rest, c.bytes));
    EXPECT_EQ(pieces, c.pieces) << '"' << c.text << "\" " << c.bytes;
  }
}

}  // namespace
}  // namespace voq
