// The 25x80 screen as numbered windows that keep their own contents. The
// picture is the composition of the open windows, bottom to top, over a blank
// screen, so removing or re-selecting a window restores what lies beneath.
#pragma once
#include <string_view>
#include <vector>

#include "screen/terminal_io.h"

namespace voq {

class Screen {
 public:
  // A blank screen (attribute 7) with no window open. Until a window is made,
  // output goes to the whole screen as if it were an unframed window.
  Screen();

  // A new current window on top, cleared, cursor at the top left of its
  // inside. A window whose number is open is replaced. Throws FatalError for
  // a number outside 1 to 127 and for a window that does not fit on the
  // screen or leaves no inside.
  void make_window(int number, int screen_attribute, int frame_attribute, std::string_view title,
                   int top, int left, int height, int width);
  // Makes the window current and brings it to the front; its contents and
  // cursor are as it left them. Throws FatalError when no such window is open.
  void select_window(int number);
  // Blanks the inside of the current window; the cursor goes to its top left.
  void clear_window();
  // Removes the current window; the window beneath it, which was current
  // before it, is current again. Without a window open it does nothing.
  void remove_window();

  // Positions are inside the current window, counted from 0. A position or
  // field outside the inside throws FatalError.
  void set_cursor(int row, int column);
  void field_attribute(int row, int column, int length, int attribute);
  // The text cut or padded with blanks to length; the cells keep their
  // attributes and the cursor does not move.
  void field_text(int row, int column, int length, std::string_view text);

  // Code page 437 bytes at the cursor. A line that reaches the right edge of
  // the inside goes on at column 0 of the next line when the next character
  // comes; past the last line the inside scrolls up by one line. A line feed
  // in the text is a new_line.
  void write_text(std::string_view text);
  // Column 0 of the next line, scrolling at the bottom.
  void new_line();
  // Moves the cursor back one character, onto the line above from column 0,
  // and blanks that cell: the echo of a Backspace. Does nothing at the top left.
  void erase_back();

  int window_rows() const;
  int window_columns() const;
  // The cursor inside the current window. The column equals window_columns()
  // while a wrap is pending after the last column was written.
  int cursor_row() const;
  int cursor_column() const;
  // The number of the current window; 0 when none is open.
  int current_window() const;

  // The picture of the screen and where its cursor stands on it.
  ScreenImage compose() const;
  int screen_cursor_row() const;
  int screen_cursor_column() const;

 private:
  struct Window {
    int number;
    int top, left, height, width;  // on the screen, frame included
    int inside_top, inside_left;   // of the inside, within cells
    int rows, columns;             // size of the inside
    unsigned char screen_attribute;
    std::vector<Cell> cells;  // height x width, frame included
    int cursor_row = 0;
    int cursor_column = 0;
    Cell& at(int row, int column) {
      return cells[(inside_top + row) * width + inside_left + column];
    }
  };

  Window& current();
  const Window& current() const;
  void put(unsigned char character);
  void scroll_up();
  void check_field(int row, int column, int length) const;
  static void draw_frame(Window& window, unsigned char frame_attribute, std::string_view title);

  std::vector<Window> windows_;  // bottom to top; the first is the bare screen
};

}  // namespace voq
