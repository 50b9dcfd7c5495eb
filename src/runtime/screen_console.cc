// The screen console: every change goes to the in-memory screen and is shown
// on the display just before the program waits for a key.
#include "runtime/screen_console.h"

#include <string>

namespace voq {
namespace {

// Keeps a picture of the screen in memory and sends it to the display only when a key is about to
// be read. Each operation that alters the picture sets a shared flag, and the drawing step skips
// its work while the flag is clear. Line input is built on the same key reading, so every echoed
// character is visible before the next key is awaited.
constexpr std::size_t longest_line = 127;
constexpr int first_printable = 32;
constexpr int delete_code = 127;

// Codes from 128 up count as printable too, so code page 437 letters can be typed.
bool is_printable(int code) {
  return code >= first_printable && code != delete_code;
}

}  // namespace

ScreenConsole::ScreenConsole(KeySource& keys, Display& display) : keys_(keys), display_(display) {}

void ScreenConsole::make_window(int number, int screen_attribute, int frame_attribute,
                                std::string_view title, int top, int left, int height, int width) {
  screen_.make_window(number, screen_attribute, frame_attribute, title, top, left, height, width);
  changed_ = true;
}

void ScreenConsole::select_window(int number) {
  screen_.select_window(number);
  changed_ = true;
}

void ScreenConsole::clear_window() {
  screen_.clear_window();
  changed_ = true;
}

void ScreenConsole::remove_window() {
  screen_.remove_window();
  changed_ = true;
}

void ScreenConsole::set_cursor(int row, int column) {
  screen_.set_cursor(row, column);
  changed_ = true;
}

void ScreenConsole::field_attribute(int row, int column, int length, int attribute) {
  screen_.field_attribute(row, column, length, attribute);
  changed_ = true;
}

void ScreenConsole::field_text(int row, int column, int length, std::string_view text) {
  screen_.field_text(row, column, length, text);
  changed_ = true;
}

int ScreenConsole::window_rows() const {
  return screen_.window_rows();
}
int ScreenConsole::window_columns() const {
  return screen_.window_columns();
}

void ScreenConsole::write_text(std::string_view text) {
  screen_.write_text(text);
  changed_ = true;
}

void ScreenConsole::new_line() {
  screen_.new_line();
  changed_ = true;
}

// Enter on an empty line gives an empty string, while Escape drops what was typed and gives no
// value.
std::optional<std::string> ScreenConsole::read_line() {
  std::string line;
  for (;;) {
    const int code = read_char();
    if (code == key_code::enter) return line;
    if (code == key_code::escape) return std::nullopt;
    if (code == 0) {
      // Left unread, the 72 of an Up key would enter the line as "H".
      read_char();  // the scan code of an extended key, which the line ignores
    } else if (code == key_code::backspace) {
      // Without this test a backspace would erase screen text that stands before the answer.
      if (line.empty()) continue;
      line.pop_back();
      screen_.erase_back();
      changed_ = true;
    } else if (is_printable(code) && line.size() < longest_line) {
      // Line and screen grow together: a key beyond the 127th character is neither stored nor
      // echoed.
      line += static_cast<char>(code);
      write_text(std::string(1, static_cast<char>(code)));
    }
  }
}

int ScreenConsole::read_char() {
  show();
  return keys_.read_char();
}

void ScreenConsole::show() {
  if (!changed_) return;
  display_.show(screen_.compose(), screen_.screen_cursor_row(), screen_.screen_cursor_column());
  changed_ = false;
}

}  // namespace voq
