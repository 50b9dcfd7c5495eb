// The screen console: echoing line input and showing the screen only when
// the program waits for a key after a change.
#include "screen/screen_console.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>

namespace voq {
namespace {

// Runs the screen console on a queue of key codes and a display that counts how often it is shown.
// Reading a line takes codes until Enter, Esc or the end of the queue and echoes them into the
// current window. Waiting for a key is what brings the composed screen to the display, and only
// when something changed since the last time.
class QueuedKeys : public KeySource {
 public:
  explicit QueuedKeys(std::deque<int> codes) : codes_(std::move(codes)) {}
  int read_char() override {
    if (codes_.empty()) throw EndOfInput{};
    const int code = codes_.front();
    codes_.pop_front();
    return code;
  }

 private:
  std::deque<int> codes_;
};

// Keeps the last image and cursor, so a test can tell both whether the screen was shown and what
// was on it.
class CountingDisplay : public Display {
 public:
  void show(const ScreenImage& image, int row, int column) override {
    ++shown;
    last = image;
    cursor = {row, column};
  }
  void suspend() override {}
  void resume() override {}
  int shown = 0;
  ScreenImage last{};
  std::pair<int, int> cursor;
};

std::deque<int> typed(std::string_view text) {
  std::deque<int> codes;
  // Going through unsigned char keeps bytes above 127 from becoming negative key codes.
  for (char character : text) codes.push_back(static_cast<unsigned char>(character));
  return codes;
}

std::string row_text(const ScreenImage& image, int row, int column, int length) {
  std::string text;
  for (int index = column; index < column + length; ++index)
    text += static_cast<char>(image[row][index].character);
  return text;
}

// The console is built on keys and display, so they are declared before it and outlive it. The
// framed window at row 10, column 10 has its inside start at 11, 11, with 8 rows of 58 columns.
struct Session {
  explicit Session(std::deque<int> codes) : keys(std::move(codes)), console(keys, display) {
    console.make_window(10, 7, 7, "", 10, 10, 10, 60);
  }
  std::string inside_row(int row, int length = 20) {
    return row_text(console.screen().compose(), 11 + row, 11, length);
  }
  QueuedKeys keys;
  CountingDisplay display;
  ScreenConsole console;
};

TEST(ScreenConsole, ReadLineEchoesAndEnterWritesNothingMore) {
  Session session(typed("abc\r"));
  session.console.write_text("Name: ");
  EXPECT_EQ(session.console.read_line(), "abc");
  EXPECT_EQ(session.inside_row(0), "Name: abc           ");
  EXPECT_EQ(session.inside_row(1), std::string(20, ' '));
  // The prompt's 6 characters and the 3 typed ones make 9; Enter leaves the cursor there, and the
  // caller has to start a new line.
  EXPECT_EQ(session.console.screen().cursor_column(), 9);
  EXPECT_EQ(session.console.screen().cursor_row(), 0);
}

TEST(ScreenConsole, BackspaceTakesBackTheLastCharacterAndItsEcho) {
  // The first three backspaces empty the line twice. Of the last three, two remove z and y, and
  // the third finds nothing to take back.
  Session session(typed("ab\b\bx\byz\b\b\bq\r"));
  EXPECT_EQ(session.console.read_line(), "q");
  EXPECT_EQ(session.inside_row(0), "q                   ");
}

TEST(ScreenConsole, ReadLineKeepsAtMost127CharactersAndIgnoresOtherKeys) {
  std::deque<int> codes = typed(std::string(130, 'x'));
  // A 0 announces a special key, and the code after it has to be dropped as well: 72 and 83 alone
  // would be the letters H and S.
  for (int code : {0, 72, 9, 3, 0, 83}) codes.push_back(code);  // Up, Tab, Ctrl-C, Del
  codes.push_back('\b');
  codes.push_back('y');
  codes.push_back('\r');
  Session session(codes);
  // Of the 130 characters 127 are kept; the backspace makes room for the y. Two full rows hold
  // 116, which leaves ten x and the y for the third.
  EXPECT_EQ(session.console.read_line(), std::string(126, 'x') + "y");
  // 58 columns a line: the echo wrapped onto a third line.
  EXPECT_EQ(session.inside_row(2, 12), "xxxxxxxxxxy ");
}

TEST(ScreenConsole, EscMakesReadLineFail) {
  Session session(typed("abc\x1b"));
  // The characters typed before Esc are not returned.
  EXPECT_FALSE(session.console.read_line().has_value());
}

TEST(ScreenConsole, EndOfKeysIsThrownThrough) {
  Session session(typed("ab"));
  EXPECT_THROW(session.console.read_line(), EndOfInput);
}

TEST(ScreenConsole, ShowsTheScreenBeforeAKeyReadOnlyAfterAChange) {
  Session session(typed("abcd"));
  // Making the window changed the screen, yet nothing is shown until a key is awaited.
  EXPECT_EQ(session.display.shown, 0);
  session.console.write_text("hi");
  session.console.read_char();
  EXPECT_EQ(session.display.shown, 1);
  EXPECT_EQ(row_text(session.display.last, 11, 11, 2), "hi");
  EXPECT_EQ(session.display.cursor, std::make_pair(11, 13));
  session.console.read_char();
  EXPECT_EQ(session.display.shown, 1);
  // Moving the cursor alone counts as a change. Window position 3, 4 is screen position 14, 15.
  session.console.set_cursor(3, 4);
  session.console.read_char();
  EXPECT_EQ(session.display.shown, 2);
  EXPECT_EQ(session.display.cursor, std::make_pair(14, 15));
}

}  // namespace
}  // namespace voq
