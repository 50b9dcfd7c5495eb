// The screen console: every change goes to the in-memory screen and is shown
// on the display just before the program waits for a key.
#include "screen/screen_console.h"

#include <string>

#include "screen/key_press.h"

namespace voq {
namespace {

// Passes window, cursor and text operations to the in-memory screen and marks it changed, so a run
// of changes is composed once, when the next key is read. Key reading goes through show(), which
// clears the mark; line input echoes through write_text.
constexpr int first_printable = ' ';

// Space, 32, is the lowest code accepted, which drops the control codes; Delete, 127, lies above
// it and needs its own test.
bool is_printable(KeyPress key) {
  return key >= first_printable && key != keys::ascii_delete && !keys::is_extended(key);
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

// Typing A, B, Backspace, Enter returns "A". Enter at once returns an empty string, which a caller
// can tell from the nullopt of Esc.
std::optional<std::string> ScreenConsole::read_line() {
  std::string line;
  for (;;) {
    const KeyPress key = read_key_press(*this);
    if (key == keys::enter) return line;
    if (key == keys::escape) return std::nullopt;
    if (key == keys::backspace) {
      // With nothing typed, Backspace must not reach pop_back, which is undefined on an empty
      // string, nor erase what stood before the input.
      if (line.empty()) continue;
      line.pop_back();
      screen_.erase_back();
      changed_ = true;
    } else if (is_printable(key) && line.size() < longest_input_line) {
      line += static_cast<char>(key);
      write_text(std::string(1, static_cast<char>(key)));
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
  // Cleared only after the display returns, so a show that throws leaves the picture due for the
  // next one.
  changed_ = false;
}

}  // namespace voq
