// A console without windows: text goes to an output stream line by line and
// keys and lines come from an input stream. It runs the same dialogues as the
// screen console, for batch consultations and for tests that read a dialogue
// as a transcript.
#pragma once
#include <istream>
#include <ostream>
#include <vector>

#include "screen/console.h"

namespace voq {

class PlainConsole : public Console {
 public:
  // With echo, the lines read are written to the output as the screen would
  // show them; a terminal user's own echo makes that unwanted.
  PlainConsole(std::istream& input, std::ostream& output, bool echo = true);

  // Windows only remember their inside size; nothing is drawn.
  void make_window(int number, int screen_attribute, int frame_attribute, std::string_view title,
                   int top, int left, int height, int width) override;
  void select_window(int number) override;
  void clear_window() override {}
  void remove_window() override;
  void set_cursor(int, int) override {}
  void field_attribute(int, int, int, int) override {}
  void field_text(int, int, int, std::string_view) override {}
  int window_rows() const override;
  int window_columns() const override;

  void write_text(std::string_view text) override;
  void new_line() override;
  // A line of the input without its line end (a carriage return before it is
  // dropped); empty when the line holds an Esc. Throws EndOfInput at the end.
  std::optional<std::string> read_line() override;
  // One byte of the input. Throws EndOfInput at the end.
  int read_char() override;

 private:
  struct Window {
    int number;
    int rows;
    int columns;
  };
  std::istream& input_;
  std::ostream& output_;
  bool echo_;
  std::vector<Window> windows_;
};

}  // namespace voq
