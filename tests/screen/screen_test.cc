// Windows on the 25x80 screen: framing, composition, writing and the faults.
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/fatal_error.h"

namespace voq {
namespace {

// The characters of a screen row from column to column + length.
std::string row_text(const Screen& screen, int row, int column = 0, int length = screen_columns) {
  const ScreenImage image = screen.compose();
  std::string text;
  for (int index = column; index < column + length; ++index)
    text += static_cast<char>(image[row][index].character);
  return text;
}

// Reads the composed screen, so it gives the colour of the front window at that place.
int attribute_at(const Screen& screen, int row, int column) {
  return screen.compose()[row][column].attribute;
}

TEST(Screen, FramedWindowDrawsTheBoxWithTheTitleCentred) {
  Screen screen;
  screen.make_window(1, 112, 7, "VOQ -- Expert System Development Shell", 0, 0, 25, 80);
  const std::string top = row_text(screen, 0);
  EXPECT_EQ(static_cast<unsigned char>(top[0]), 218);
  EXPECT_EQ(static_cast<unsigned char>(top[20]), 196);
  // The title has 38 characters and the top edge 78 between its corners, so (78 - 38) / 2 = 20
  // line characters come first and the title fills columns 21 to 58.
  EXPECT_EQ(top.substr(21, 38), "VOQ -- Expert System Development Shell");
  EXPECT_EQ(static_cast<unsigned char>(top[59]), 196);
  EXPECT_EQ(static_cast<unsigned char>(top[79]), 191);
  EXPECT_EQ(static_cast<unsigned char>(row_text(screen, 12)[0]), 179);
  EXPECT_EQ(static_cast<unsigned char>(row_text(screen, 12)[79]), 179);
  EXPECT_EQ(static_cast<unsigned char>(row_text(screen, 24)[0]), 192);
  EXPECT_EQ(static_cast<unsigned char>(row_text(screen, 24)[79]), 217);
  // The frame and its title take the third argument of make_window as colour, the inside takes the
  // second.
  EXPECT_EQ(attribute_at(screen, 0, 30), 7);
  EXPECT_EQ(attribute_at(screen, 1, 1), 112);
  EXPECT_EQ(screen.window_rows(), 23);
  EXPECT_EQ(screen.window_columns(), 78);
}

TEST(Screen, TitleIsCutToTheWidthBetweenTheCorners) {
  Screen screen;
  // A width of 6 leaves 4 columns between the corners, so the title loses its end and the corners
  // stay.
  screen.make_window(2, 7, 7, "ABCDEFGHIJ", 3, 10, 4, 6);
  EXPECT_EQ(row_text(screen, 3, 10, 6),
            "\xDA"
            "ABCD"
            "\xBF");
  screen.make_window(3, 7, 7, "XY", 5, 20, 3, 7);  // (7 - 2) / 2 = 2
  EXPECT_EQ(row_text(screen, 5, 20, 7), "\xDA\xC4XY\xC4\xC4\xBF");
}

TEST(Screen, UnframedWindowUsesItsWholeArea) {
  Screen screen;
  // A frame attribute of 0 means no frame. The title is then not drawn, and all 2 by 5 cells can
  // be written.
  screen.make_window(4, 112, 0, "ignored", 2, 3, 2, 5);
  EXPECT_EQ(screen.window_rows(), 2);
  EXPECT_EQ(screen.window_columns(), 5);
  screen.write_text("hello");
  EXPECT_EQ(row_text(screen, 2, 3, 5), "hello");
  EXPECT_EQ(attribute_at(screen, 3, 7), 112);
}

TEST(Screen, RemovedWindowRestoresWhatLayBeneath) {
  Screen screen;
  screen.make_window(1, 112, 7, "Main", 0, 0, 25, 80);
  // Window position 5, 14 is screen position 6, 15 because of the frame, and the row read at the
  // end starts there.
  screen.set_cursor(5, 14);
  screen.write_text("underneath");
  // The image is taken with only the main window open, so comparing it later covers characters and
  // colours of every cell.
  const ScreenImage before = screen.compose();
  screen.make_window(3, 7, 7, "", 4, 10, 5, 30);
  screen.write_text("menu");
  EXPECT_NE(screen.compose(), before);
  screen.remove_window();
  EXPECT_EQ(screen.compose(), before);
  EXPECT_EQ(screen.current_window(), 1);
  screen.write_text("!");  // the main window's cursor was kept
  EXPECT_EQ(row_text(screen, 6, 15, 11), "underneath!");
}

TEST(Screen, SelectingAWindowBringsItToTheFrontWithItsContents) {
  Screen screen;
  screen.make_window(1, 7, 0, "", 0, 0, 3, 10);
  screen.write_text("first");
  // Both windows cover the same cells, so what is visible depends only on which one is in front.
  screen.make_window(2, 7, 0, "", 0, 0, 3, 10);
  screen.write_text("second");
  EXPECT_EQ(row_text(screen, 0, 0, 6), "second");
  screen.select_window(1);
  EXPECT_EQ(row_text(screen, 0, 0, 6), "first ");
  // Removing the current window makes the one that was current before it current again, with its
  // text intact.
  screen.remove_window();  // window 2 was current before 1 was selected
  EXPECT_EQ(screen.current_window(), 2);
  EXPECT_EQ(row_text(screen, 0, 0, 6), "second");
}

TEST(Screen, MakingAnOpenNumberAgainReplacesThatWindow) {
  Screen screen;
  screen.make_window(1, 7, 0, "", 0, 0, 25, 80);
  screen.make_window(10, 7, 7, "old", 10, 10, 10, 60);
  screen.write_text("old text");
  screen.make_window(11, 7, 7, "", 2, 2, 5, 20);
  // The old window 10 must leave the order of windows as well as the screen. If it kept its place
  // there, removing 11 would bring it back instead of window 1.
  screen.make_window(10, 7, 7, "new", 12, 12, 5, 20);
  EXPECT_EQ(screen.current_window(), 10);
  EXPECT_EQ(row_text(screen, 11, 11, 8), "        ");  // the old window 10 is gone
  screen.remove_window();
  EXPECT_EQ(screen.current_window(), 11);
  screen.remove_window();
  EXPECT_EQ(screen.current_window(), 1);
  // Many replacements keep working however often they happen.
  for (int round = 0; round < 1000; ++round) screen.make_window(10, 7, 7, "again", 10, 10, 10, 60);
  // A single removal is enough after a thousand replacements, since each one took the place of the
  // window before it.
  screen.remove_window();
  EXPECT_EQ(screen.current_window(), 1);
}

TEST(Screen, WritingWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  Screen screen;
  screen.make_window(5, 7, 7, "", 0, 0, 4, 7);  // inside: 2 rows of 5
  screen.write_text("abcdefg");
  EXPECT_EQ(row_text(screen, 1, 1, 5), "abcde");
  EXPECT_EQ(row_text(screen, 2, 1, 5), "fg   ");
  // The hij completes the second row, and the k needs a third, so the inside moves up one row and
  // abcde is lost.
  screen.write_text("hijk");
  EXPECT_EQ(row_text(screen, 1, 1, 5), "fghij");
  EXPECT_EQ(row_text(screen, 2, 1, 5), "k    ");
  EXPECT_EQ(static_cast<unsigned char>(row_text(screen, 3)[0]), 192);  // frame untouched
}

TEST(Screen, AFullLineFollowedByNewLineLeavesNoEmptyLine) {
  Screen screen;
  screen.make_window(5, 7, 7, "", 0, 0, 5, 7);  // inside: 3 rows of 5
  screen.write_text("abcde");
  // After a full row the cursor waits one past the last column, 0 to 4. The wrap comes only with
  // the next character, so new_line moves down once and f lands on the second row.
  EXPECT_EQ(screen.cursor_column(), 5);
  // This value is a screen column: the frame is at 0 and the inside runs from 1 to 5.
  EXPECT_EQ(screen.screen_cursor_column(), 5);  // shown on the last column
  screen.new_line();
  screen.write_text("f");
  EXPECT_EQ(row_text(screen, 2, 1, 5), "f    ");
}

TEST(Screen, ALineFeedInATextBreaksTheLine) {
  Screen screen;
  screen.make_window(5, 7, 7, "", 0, 0, 5, 7);
  screen.write_text("ab\ncd");
  EXPECT_EQ(row_text(screen, 1, 1, 5), "ab   ");
  EXPECT_EQ(row_text(screen, 2, 1, 5), "cd   ");
}

TEST(Screen, NewLineScrollsAtTheBottomAndClearBlanksTheInside) {
  Screen screen;
  screen.make_window(5, 112, 7, "", 0, 0, 4, 7);
  screen.write_text("one");
  screen.new_line();
  screen.write_text("two");
  // The inside has only two rows, so this line end moves two up over one and opens a blank row in
  // the window's own colour.
  screen.new_line();
  EXPECT_EQ(row_text(screen, 1, 1, 5), "two  ");
  EXPECT_EQ(row_text(screen, 2, 1, 5), "     ");
  EXPECT_EQ(attribute_at(screen, 2, 1), 112);
  // Clearing also returns the cursor to the first position, so the next text starts at the top.
  screen.clear_window();
  EXPECT_EQ(row_text(screen, 1, 1, 5), "     ");
  EXPECT_EQ(screen.cursor_row(), 0);
  EXPECT_EQ(screen.cursor_column(), 0);
}

TEST(Screen, FieldsAreCutOrPaddedAndRecoloured) {
  Screen screen;
  screen.make_window(3, 7, 7, "", 0, 0, 5, 12);
  screen.set_cursor(1, 2);
  // A field is given by row, column and length: seven letters are cut to 4 here, and xy below is
  // filled with blanks up to 6.
  screen.field_text(0, 1, 4, "abcdefg");
  screen.field_text(1, 0, 6, "xy");
  // Only the colour of the 10 cells changes; the xy written before stays.
  screen.field_attribute(1, 0, 10, 112);
  EXPECT_EQ(row_text(screen, 1, 1, 10), " abcd     ");
  EXPECT_EQ(row_text(screen, 2, 1, 10), "xy        ");
  EXPECT_EQ(attribute_at(screen, 2, 1), 112);
  EXPECT_EQ(attribute_at(screen, 2, 10), 112);
  EXPECT_EQ(attribute_at(screen, 2, 11), 7);  // the frame
  EXPECT_EQ(screen.cursor_row(), 1);          // fields do not move the cursor
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(Screen, WindowsAndFieldsOutsideTheScreenAreFatal) {
  Screen screen;
  // Each case breaks one rule: 20 + 6 passes the 25 rows, 40 + 41 passes the 80 columns, and a
  // framed height of 2 leaves no row inside. Window numbers run from 1 to 127.
  const struct {
    const char* name;
    int number, top, left, height, width;
  } windows[] = {{"negative row", 3, -1, 0, 5, 5},    {"negative column", 3, 0, -2, 5, 5},
                 {"past the bottom", 3, 20, 0, 6, 5}, {"past the right", 3, 0, 40, 5, 41},
                 {"no inside", 3, 0, 0, 2, 10},       {"number 0", 0, 0, 0, 5, 5},
                 {"number 128", 128, 0, 0, 5, 5}};
  for (const auto& window : windows)
    EXPECT_THROW(screen.make_window(window.number, 7, 7, "", window.top, window.left, window.height,
                                    window.width),
                 FatalError)
        << window.name;
  // 20 + 5 = 25 and 40 + 40 = 80 touch the edges without crossing them. The inside is 3 rows of 38
  // columns, which sets the limits for the calls below.
  screen.make_window(127, 7, 7, "", 20, 40, 5, 40);  // fits exactly
  // 30 + 9 = 39 is one column too many; a field is cut to its length, but a length that leaves the
  // window is a fault.
  EXPECT_THROW(screen.field_text(0, 30, 9, "x"), FatalError);
  EXPECT_THROW(screen.field_attribute(3, 0, 1, 7), FatalError);
  // Column 38 cannot be set directly, although writing a full row leaves the cursor one past the
  // last column.
  EXPECT_THROW(screen.set_cursor(0, 38), FatalError);
  EXPECT_THROW(screen.select_window(9), FatalError);
  EXPECT_NO_THROW(screen.field_text(2, 0, 38, "x"));
}

TEST(Screen, EraseBackTakesBackTheLastCharacterAcrossAWrap) {
  Screen screen;
  screen.make_window(5, 7, 0, "", 0, 0, 2, 3);
  // Without a frame each row holds 3 characters, so d stands alone on the second row. The first
  // erase removes it, the second goes back over the wrap and removes c.
  screen.write_text("abcd");
  screen.erase_back();
  screen.erase_back();
  EXPECT_EQ(row_text(screen, 0, 0, 3), "ab ");
  EXPECT_EQ(row_text(screen, 1, 0, 3), "   ");
  // The cursor followed the erased characters, so X takes the place of c.
  screen.write_text("X");
  EXPECT_EQ(row_text(screen, 0, 0, 3), "abX");
}

}  // namespace
}  // namespace voq
