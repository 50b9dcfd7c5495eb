// The console of the full-screen program: windows on an in-memory screen,
// keys from a key source, the picture shown on a display. The terminal and
// scripted mode differ only in the key source and the display they hand in.
#pragma once
#include "screen/console.h"
#include "screen/screen.h"
#include "screen/terminal_io.h"

namespace voq {

class ScreenConsole : public Console {
 public:
  ScreenConsole(KeySource& keys, Display& display);

  void make_window(int number, int screen_attribute, int frame_attribute, std::string_view title,
                   int top, int left, int height, int width) override;
  void select_window(int number) override;
  void clear_window() override;
  void remove_window() override;

  void set_cursor(int row, int column) override;
  void field_attribute(int row, int column, int length, int attribute) override;
  void field_text(int row, int column, int length, std::string_view text) override;
  int window_rows() const override;
  int window_columns() const override;

  void write_text(std::string_view text) override;
  void new_line() override;

  // Echoes printable characters at the cursor (at most 127; more are
  // ignored), Backspace takes back the last one, other control keys and
  // extended keys are ignored. Enter ends the line, Esc gives empty.
  std::optional<std::string> read_line() override;
  // Shows the screen first when it changed since it was last shown.
  int read_char() override;

  // Shows the screen now if it changed since it was last shown.
  void show();
  const Screen& screen() const { return screen_; }

 private:
  Screen screen_;
  KeySource& keys_;
  Display& display_;
  bool changed_ = true;
};

}  // namespace voq
