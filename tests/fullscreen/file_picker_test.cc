// The file picker: matching, order, moving the highlight, scrolling, Esc and
// a directory without a match.
#include "fullscreen/file_picker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

#include "support/scratch_directory.h"
#include "support/screen_session.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, made current while it runs.
class FilePicker : public ::testing::Test {
 protected:
  static void make_files(std::initializer_list<std::string> names) {
    // The unnamed stream is closed at the end of the statement, so each file is complete on disk
    // before the picker looks for it.
    for (const auto& name : names) std::ofstream(name) << "x";
  }
  // Picks in the rule-set dialogue window: 8 rows of 58 columns inside.
  std::optional<std::string> picked(std::string_view script) {
    // Replaces the session of an earlier call with a new screen and new keys. It lives in a member
    // so that inside_row and the tests can look at the screen after pick_file has returned or
    // thrown.
    session_.emplace(script);
    session_->console.make_window(10, 7, 7, "PICK A RULE SET", 10, 10, 10, 60);
    return pick_file(session_->console, "*.rul");
  }
  // An inside row of the dialogue window, trailing blanks removed.
  std::string inside_row(int row) const {
    // The frame takes screen row 10 and column 10, so inside row 0 is screen row 11 and its text
    // starts at column 11.
    std::string text = session_->row(11 + row).substr(11, 58);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps round to 0, so the whole
    // text is erased and the result is "".
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  std::optional<testing::ScreenSession> session_;

 private:
  ScratchDirectory directory_{"file_picker"};
};

TEST_F(FilePicker, ListsTheMatchingFilesSortedAndDeliversTheHighlightedOne) {
  // Case does not matter for a match, so OLD.RUL counts, while "rul" lacks the dot and a.rul.bak
  // goes on after the extension. OLD.RUL comes first because capitals sort before small letters by
  // byte value.
  make_files({"flu.rul", "cold.rul", "notes.txt", "rul", "OLD.RUL", "a.rul.bak"});
  // Matches the pattern by name but is no file, so it must not be listed.
  fs::create_directory("folder.rul");
  // The highlight starts on the first name and stops at both ends without wrapping: three times
  // Down among three names stays on flu.rul. Keys without a meaning here, F10 among them, are
  // passed over.
  const struct {
    std::string_view script;
    std::string_view name;
  } cases[] = {
      {"\n", "OLD.RUL"},
      {"<Down>\n", "cold.rul"},
      {"<Down><Down>\n", "flu.rul"},
      {"<Down><Down><Down>\n", "flu.rul"},
      {"<Up>\n", "OLD.RUL"},
      {"<End><Home>\n", "OLD.RUL"},
      {"<End>\n", "flu.rul"},
      {"x<Tab><F10><Down>\n", "cold.rul"},
  };
  for (const auto& c : cases) EXPECT_EQ(picked(c.script), c.name) << c.script;
  EXPECT_EQ(inside_row(0), " OLD.RUL");
  EXPECT_EQ(inside_row(1), " cold.rul");
  EXPECT_EQ(inside_row(2), " flu.rul");
  EXPECT_EQ(inside_row(3), "");
}

TEST_F(FilePicker, HighlightsTheChosenNameAcrossTheWindow) {
  make_files({"a.rul", "b.rul"});
  // Without Enter the keys run out and EndOfInput leaves pick_file, with the list still on the
  // screen to be examined.
  EXPECT_THROW(picked("<Down>"), EndOfInput);
  // First, middle and last inside column, since 58 columns from 11 end at 68. Attribute 112 is 7
  // with foreground and background swapped, and it must cover the blanks after the name too.
  for (int column : {11, 40, 68}) {
    EXPECT_EQ(session_->attribute(11, column), 7) << column;
    EXPECT_EQ(session_->attribute(12, column), 112) << column;
    EXPECT_EQ(session_->attribute(13, column), 7) << column;
  }
}

TEST_F(FilePicker, ScrollsWhenTheNamesDoNotFit) {
  for (int number = 0; number < 20; ++number)
    make_files({"f" + std::to_string(100 + number) + ".rul"});
  // 20 names in 8 rows. PgDn moves the highlight by 8, from f100 to f108, and the list scrolls
  // just far enough to show it, so f101 is on top; eight times Down does the same. At the end the
  // top is f112, and PgUp goes from f119 to f111.
  const struct {
    std::string_view script;
    std::string_view first_row;
    std::string_view name;
  } cases[] = {
      {"<PgDn>\n", " f101.rul", "f108.rul"},
      {"<PgDn><PgDn><PgDn>\n", " f112.rul", "f119.rul"},
      {"<End><PgUp>\n", " f111.rul", "f111.rul"},
      {"<End><Home>\n", " f100.rul", "f100.rul"},
      {"<Down><Down><Down><Down><Down><Down><Down><Down>\n", " f101.rul", "f108.rul"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picked(c.script), c.name) << c.script;
    EXPECT_EQ(inside_row(0), c.first_row) << c.script;
  }
}

TEST_F(FilePicker, EscFails) {
  make_files({"flu.rul"});
  // Esc gives an empty optional even though a name is highlighted.
  EXPECT_EQ(picked("<Down><Esc>"), std::nullopt);
}

TEST_F(FilePicker, SaysSoWhenNothingMatchesAndFailsAfterAKey) {
  make_files({"flu.txt"});
  EXPECT_EQ(picked("<Down>x"), std::nullopt);
  EXPECT_EQ(inside_row(0), "No file in this directory matches *.rul.");
  EXPECT_EQ(inside_row(2), "   Hit any key to continue.");
  // The message takes one key and no more: Down answered it, and x is still waiting.
  EXPECT_EQ(session_->console.read_char(), 'x');
}

}  // namespace
}  // namespace voq
