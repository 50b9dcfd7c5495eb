// The popup menu: geometry, highlight, keys and what it returns.
#include "menu/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/fatal_error.h"
#include "support/screen_session.h"

namespace voq {
namespace {

using testing::ScreenSession;

// Runs popup_menu with scripted keys and checks its result, the picture it draws and the screen it
// leaves behind. "<Snap>" in a script records the screen while the menu is still open, since the
// window is gone once the call returns. Most checks of the drawing therefore read
// session.snapshots, while checks of the restored screen compare session.picture before and after.
// This list is shared by several tests; its longest item, 11 characters, sets the width of the
// window.
const std::vector<std::string> three_items = {"One", "Second item", "Three"};

// Positions count from 1 and Esc gives 0 wherever the highlight is. The highlight stops at both
// ends instead of wrapping: four Downs in three items go 2, 3, 3, 3. The last case shows that the
// other keys neither move the highlight nor close the menu.
TEST(PopupMenu, ReturnsThePositionOfTheItemChosenWithEnterOrF10) {
  const struct {
    std::string_view keys;
    int choice;
  } cases[] = {{"\n", 1},
               {"<Down>\n", 2},
               {"<Down><Down><F10>", 3},
               {"<Down><Up>\n", 1},
               {"<Up><Up>\n", 1},
               {"<Down><Down><Down><Down>\n", 3},
               {"<Esc>", 0},
               {"<Down><Esc>", 0},
               {"x1<Home><End><PgDn><PgUp><F1><F9>"
                "<Tab><BTab><Left><Right><Del>\n",
                1}};
  for (const auto& c : cases) {
    ScreenSession session(c.keys);
    EXPECT_EQ(popup_menu(session.console, 6, 15, three_items), c.choice) << c.keys;
  }
}

TEST(PopupMenu, DrawsItemsInAFramedWindowAndHighlightsTheCurrentLine) {
  ScreenSession session("<Down><Snap>\n");
  session.console.make_window(1, 112, 7, "", 0, 0, 25, 80);
  popup_menu(session.console, 6, 15, three_items);
  const std::string snapshot = session.snapshots.str();
  // Window at rows 6 to 10, columns 15 to 31 (width 11 + 4).
  EXPECT_NE(snapshot.find("\xe2\x94\x82One          \xe2\x94\x82"), std::string::npos);
  EXPECT_NE(snapshot.find("\xe2\x94\x82Second item  \xe2\x94\x82"), std::string::npos);
  // The snapshot ends with the attribute map, 25 rows of 80 marks and a line end each, so row r,
  // column c is at r * 81 + c.
  const std::string attributes = snapshot.substr(snapshot.size() - 25 * 81);
  EXPECT_EQ(attributes.substr(7 * 81 + 15, 15), "...............");
  // The frame's top is row 6, so item 2 is on row 8. The window is 11 + 4 = 15 columns wide, and
  // the highlight covers the 13 between the side borders, including the padding after the text.
  EXPECT_EQ(attributes.substr(8 * 81 + 15, 15), ".#############.");
  EXPECT_EQ(attributes.substr(6 * 81 + 15, 15), "...............");
}

TEST(PopupMenu, RemovesItsWindowAndRestoresTheScreenBeneath) {
  ScreenSession session("<Down>\n");
  session.console.make_window(1, 112, 7, "Main", 0, 0, 25, 80);
  session.console.write_text("beneath the menu");
  const std::string before = session.picture(true);
  EXPECT_EQ(popup_menu(session.console, 0, 0, three_items), 2);
  EXPECT_EQ(session.picture(true), before);
  EXPECT_EQ(session.console.screen().current_window(), 1);
}

TEST(PopupMenu, IsPushedUpAndLeftJustEnoughToFit) {
  // Ten items of 38 characters need 12 rows and 42 columns with the frame. On a 25 by 80 screen
  // the furthest top is 25 - 12 = 13 and the furthest left is 80 - 42 = 38, so (20, 15) moves to
  // (13, 15) and (13, 38) stays.
  const std::vector<std::string> ten(10, std::string(38, 'x'));
  const struct {
    int row, column, top, left;
  } cases[] = {
      {6, 15, 6, 15}, {20, 15, 13, 15}, {6, 60, 6, 38}, {13, 38, 13, 38}, {24, 79, 13, 38}};
  for (const auto& c : cases) {
    ScreenSession session("<Snap>\n");
    popup_menu(session.console, c.row, c.column, ten);
    const std::string snapshot = session.snapshots.str();
    std::istringstream lines(snapshot);
    std::string line;
    std::getline(lines, line);  // heading
    // Rows count from 0, so top + 1 reads leave the window's top border in line.
    for (int row = 0; row <= c.top; ++row) std::getline(lines, line);
    EXPECT_EQ(
        line, std::string(c.left, ' ') + "\xe2\x94\x8c" +
                  [] {
                    std::string bar;
                    for (int index = 0; index < 40; ++index) bar += "\xe2\x94\x80";
                    return bar;
                  }() +
                  "\xe2\x94\x90")
        << c.row << "," << c.column;
  }
}

// The script holds no keys, so the result cannot depend on one. The value 255 keeps an empty list
// apart from Esc, which gives 0.
TEST(PopupMenu, AnEmptyListReturns255AndDrawsNothing) {
  ScreenSession session("");
  const std::string before = session.picture(true);
  EXPECT_EQ(popup_menu(session.console, 6, 15, {}), 255);
  EXPECT_EQ(session.picture(true), before);
}

TEST(PopupMenu, AMenuThatCannotFitIsFatal) {
  ScreenSession too_many("\n");
  // The frame adds two rows, so 24 items need 26 of the 25 available. Across, 77 + 4 = 81 columns
  // is one too many, while 76 + 4 = 80 just fits.
  EXPECT_THROW(popup_menu(too_many.console, 0, 0, std::vector<std::string>(24, "x")), FatalError);
  ScreenSession too_wide("\n");
  EXPECT_THROW(popup_menu(too_wide.console, 0, 0, {std::string(77, 'x')}), FatalError);
  ScreenSession just_fits("\n");
  EXPECT_EQ(popup_menu(just_fits.console, 0, 0, {std::string(76, 'x')}), 1);
}

}  // namespace
}  // namespace voq
