// The editor: exact round trips, line splitting and joining, long lines.
#include "fullscreen/text_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_session.h"

namespace voq {
namespace {

// The main window of the program: 23 rows of 78 columns inside a frame.
std::string edited(std::string_view text, std::string_view script) {
  // Each call gets a screen and keys of its own. The script must reach F10, which ends edit_text
  // and hands back the text; otherwise EndOfInput is thrown.
  testing::ScreenSession session(script);
  session.console.make_window(1, 7, 7, "", 0, 0, 25, 80);
  return edit_text(session.console, text);
}

std::string every_byte() {
  std::string bytes;
  // The counter is an int because a byte could not reach 256 and the loop would never end. The
  // result contains a line feed at value 10, so it makes two lines.
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

std::string many_lines(int count) {
  std::string text;
  // Each line ends in a line feed, the last one too, and numbering starts at 0.
  for (int line = 0; line < count; ++line) text += "line " + std::to_string(line) + "\n";
  return text;
}

TEST(TextEditor, GivesBackAnUnchangedTextByteForByte) {
  // The pairs with and without a final line feed matter: an editor that holds a list of lines can
  // easily add or lose the last one.
  const struct {
    std::string_view name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one line without line feed", "s,n,a,b"},
      {"ends in a line feed", "s,n,a,b\n"},
      {"empty lines", "\n\n\nx\n\n"},
      {"only a line feed", "\n"},
      {"every byte", every_byte()},
      {"line wider than the window", std::string(500, 'w') + "\nshort\n"},
      {"more lines than the window", many_lines(2000)},
      {"a megabyte on one line", std::string(1 << 20, 'm')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edited(c.text, "<F10>"), c.text) << c.name;
    // Esc comes before F10 here, so it must neither end the editor nor drop the text.
    EXPECT_EQ(edited(c.text, "<Down><End><Right><PgDn><Home><Up><Left><PgUp><Esc><F10>"), c.text)
        << c.name << " after moving about";
  }
}

TEST(TextEditor, InsertsDeletesSplitsAndJoinsLines) {
  const struct {
    std::string_view name;
    std::string_view text;
    // Names in angle brackets are special keys, so a literal < has to be written <lt>; a line feed
    // in the script is Enter.
    std::string_view script;
    std::string_view result;
  } cases[] = {
      {"typing inserts at the cursor", "ab\ncd", "<Right>XY<F10>", "aXYb\ncd"},
      {"Enter splits a line", "ab\ncd", "<Right>\n<F10>", "a\nb\ncd"},
      {"Enter at the end opens a line", "ab\ncd", "<End><lt>\n<F10>", "ab<\n\ncd"},
      {"Backspace at column 0 joins", "ab\ncd", "<Down><BS><F10>", "abcd"},
      {"Backspace deletes before the cursor", "ab\ncd", "<End><BS><F10>", "a\ncd"},
      {"Backspace at the very start does nothing", "ab", "<BS><F10>", "ab"},
      {"Del deletes at the cursor", "ab\ncd", "<Del><F10>", "b\ncd"},
      {"Del at the end of a line joins", "ab\ncd", "<End><Del><F10>", "abcd"},
      {"Del at the very end does nothing", "ab\n", "<Down><Del><F10>", "ab\n"},
      {"Left from column 0 goes to the line above", "ab\ncd", "<Down><Left>!<F10>", "ab!\ncd"},
      {"Right from the end goes to the next line", "ab\ncd", "<End><Right>!<F10>", "ab\n!cd"},
      {"Up keeps the column inside a shorter line", "a\nlong", "<Down><End><Up>!<F10>", "a!\nlong"},
      {"control keys and Esc type nothing", "ab", "<CtrlC><Esc><F1><Ins>x<F10>", "xab"},
      {"Tab fills to the next multiple of eight", "ab", "<Right><Tab>|<F10>", "a       |b"},
      {"an edit after joining can be split again", "ab\ncd", "<Down><BS>\n<F10>", "ab\ncd"},
      {"PgDn moves a window's height",
       "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n"
       "18\n19\n20\n21\n22\n23\n24\n25",
       "<PgDn>x<F10>",
       "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\nx23\n24\n"
       "25"},
  };
  for (const auto& c : cases) EXPECT_EQ(edited(c.text, c.script), c.result) << c.name;
}

TEST(TextEditor, ScrollsALongLineSidewaysToKeepTheCursorInView) {
  std::string digits;
  // The character at column n is the last digit of n, so a piece of the line shows how far the
  // view has moved sideways.
  for (int tens = 0; tens < 10; ++tens) digits += "0123456789";
  testing::ScreenSession session("<End>");
  session.console.make_window(1, 7, 7, "", 0, 0, 25, 80);
  // The script has no F10, so the editor is left through EndOfInput and the screen stays as it was
  // last drawn.
  EXPECT_THROW(edit_text(session.console, "first\n" + digits), EndOfInput);
  // Still on the first line: it is shown from its start.
  EXPECT_EQ(session.row(1),
            "\xb3"
            "first" +
                std::string(73, ' ') + "\xb3");

  testing::ScreenSession at_end("<Down><End>");
  at_end.console.make_window(1, 7, 7, "", 0, 0, 25, 80);
  EXPECT_THROW(edit_text(at_end.console, "first\n" + digits), EndOfInput);
  // The cursor stands after the last of 100 characters in a 78-column view.
  EXPECT_EQ(at_end.row(2), "\xb3" + digits.substr(23) + " \xb3");
  // The whole window moves sideways, not just the cursor's line: its first 23 columns are out of
  // view, and "first" has only 5 characters.
  EXPECT_EQ(at_end.row(1), "\xb3" + std::string(78, ' ') + "\xb3");
  // Columns count from 0 inside the frame, so 77 is the last one. The cursor is at text column
  // 100, and 100 - 77 = 23 is the first column shown.
  EXPECT_EQ(at_end.console.screen().cursor_column(), 77);

  // Typing while the view is shifted must go by the column in the text, not the one on the screen:
  // ! lands at the very end and ? at the very start.
  EXPECT_EQ(edited("first\n" + digits, "<Down><End>!<Home>?<F10>"), "first\n?" + digits + "!");
}

TEST(TextEditor, ShowsTheTextFromItsStart) {
  testing::ScreenSession session("");
  session.console.make_window(1, 7, 7, "", 0, 0, 25, 80);
  // With no keys at all the text is still on the screen, so it is drawn before the first key is
  // read.
  EXPECT_THROW(edit_text(session.console, many_lines(40)), EndOfInput);
  // The escape \xb3 ends before l, which is no hexadecimal digit. Before "first" the literal has
  // to be split, because f would be read as part of the number.
  EXPECT_EQ(session.row(1).substr(0, 7), "\xb3line 0");
  EXPECT_EQ(session.row(23).substr(0, 8), "\xb3line 22");
}

}  // namespace
}  // namespace voq
