// The viewer: scrolling keys, F10 and Esc, and texts of any bytes.
#include "fullscreen/text_viewer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_session.h"

namespace voq {
namespace {

std::string numbered_lines(int count) {
  std::string text;
  // Numbering starts at 1, so the number on the top row is one more than the lines scrolled past.
  for (int line = 1; line <= count; ++line) text += "line " + std::to_string(line) + "\n";
  return text;
}

// The first inside row of the main window once the keys are used up.
std::string top_row_after(std::string_view text, std::string_view script) {
  testing::ScreenSession session(script);
  session.console.make_window(1, 7, 7, "", 0, 0, 25, 80);
  // The script must hold neither F10 nor Esc: either would end view_text normally, and the
  // expected EndOfInput would not come.
  EXPECT_THROW(view_text(session.console, text), EndOfInput);
  return session.row(1).substr(1, 78);
}

TEST(TextViewer, ScrollsWithTheArrowAndPageKeys) {
  // 60 lines in a window of 23 rows: the last page starts at line 38.
  const struct {
    std::string_view script;
    std::string_view top_row;
  } cases[] = {
      {"", "line 1"},
      {"<Up>", "line 1"},
      {"<Down>", "line 2"},
      {"<Down><Down><Up>", "line 2"},
      {"<PgDn>", "line 24"},
      {"<PgDn><PgDn><PgDn>", "line 38"},
      {"<End>", "line 38"},
      {"<End><Down>", "line 38"},
      {"<End><PgUp>", "line 15"},
      {"<End><Home>", "line 1"},
      {"x<Enter><Del>", "line 1"},
  };
  const std::string text = numbered_lines(60);
  for (const auto& c : cases) {
    const std::string row = top_row_after(text, c.script);
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.top_row) << c.script;
  }
}

TEST(TextViewer, ScrollsSidewaysAsFarAsTheLongestLine) {
  const std::string text = "short\n" + std::string(70, '-') + "0123456789";
  // Each Right moves the view by one column, and it moves all lines together, so the short first
  // line loses its first letters as well.
  EXPECT_EQ(top_row_after(text, "<Right><Right>").substr(0, 4), "ort ");
  // 80 characters in 78 columns: two steps show the last one.
  EXPECT_EQ(top_row_after(text, "<Down><Right><Right><Right><Right>").substr(0, 3), "ort");
  EXPECT_EQ(top_row_after(text, "<Right><Right><Left>").substr(0, 4), "hort");
}

TEST(TextViewer, EndsOnF10OrEscAndLeavesLaterKeys) {
  for (std::string_view script : {"<Down><F10>x", "<Esc>x"}) {
    testing::ScreenSession session(script);
    session.console.make_window(1, 7, 7, "", 0, 0, 25, 80);
    view_text(session.console, numbered_lines(3));
    // Both keys make view_text return instead of throw, and nothing beyond the ending key is read;
    // x is still there for the next reader.
    EXPECT_EQ(session.console.read_char(), 'x') << script;
  }
}

TEST(TextViewer, ShowsAnyBytesAndExpandsTabs) {
  // Tab stops are eight columns apart, so b stands at column 8 and c at column 16.
  std::string bytes = "a\tb\tc\n";
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  testing::ScreenSession session("");
  session.console.make_window(1, 7, 7, "", 0, 0, 25, 80);
  EXPECT_THROW(view_text(session.console, bytes), EndOfInput);
  EXPECT_EQ(session.row(1).substr(1, 17), "a       b       c");
  // Bytes 0 to 8 fill nine columns; byte 9 is a tab and shows as blanks up to column 16, and byte
  // 10 ends the line. The length is given because the literal begins with a zero byte.
  EXPECT_EQ(session.row(2).substr(1, 17),
            std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08", 9) + "        ");
  // Byte 10 was used up as the line feed, so this row starts at 11. The carriage return, 13, is
  // shown like the others.
  EXPECT_EQ(session.row(3).substr(1, 4), "\x0b\x0c\x0d\x0e");
  // An empty text gives a blank row, and the keys for the last page must cope with having no
  // lines.
  EXPECT_EQ(top_row_after("", "<End><PgDn>"), std::string(78, ' '));
}

}  // namespace
}  // namespace voq
