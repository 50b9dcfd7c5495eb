// The real terminal: shows the 25x80 screen through ncursesw and reads the
// keyboard as DOS key codes. Code page 437 inside, UTF-8 on the terminal.
#pragma once
#include <array>
#include <cwchar>
#include <deque>

#include "screen/key_press.h"
#include "screen/terminal_io.h"

namespace voq {

// Owns the terminal from construction until shutdown; only one may exist at a
// time. The terminal is given back on shutdown, on destruction, on std::exit,
// on an uncaught exception and on SIGTERM, SIGHUP, SIGINT or SIGQUIT (which
// then end the program as the signal would).
class CursesTerminal : public KeySource, public Display {
 public:
  // Throws FatalError when the terminal cannot be used (no terminal, unknown
  // TERM) or another CursesTerminal is open.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Extended keys come as 0 and then their scan code. Keys pressed while the
  // terminal is too small to show the screen are dropped, as are characters
  // that code page 437 lacks. Throws EndOfInput when the terminal's input ends.
  int read_char() override;
  // Draws what changed since the last picture; the screen sits at the top
  // left of the terminal.
  void show(const ScreenImage& image, int cursor_row, int cursor_column) override;
  // Leaves the terminal as the shell had it, for another program; resume
  // takes it back and draws the whole screen again.
  void suspend() override;
  void resume() override;
  // Gives the terminal back for good; later calls do nothing.
  void shutdown();

 private:
  void take_key();
  void take_character(wint_t character);
  void take_function_key(wint_t key);
  // Queues a key press as read_char delivers it.
  void push_key(KeyPress key);
  void redraw();
  void draw_changed_cells();
  void draw_cell(int row, int column, Cell cell);
  void place_cursor();
  int colour_pair(unsigned char attribute);

  ScreenImage image_{};  // the last picture shown
  ScreenImage drawn_{};  // what the terminal holds now, when drawn_valid_
  bool drawn_valid_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  std::deque<int> pending_;        // key codes read but not yet delivered
  std::array<short, 64> pairs_{};  // colour pair of each PC colour pair; 0: none yet
  short next_pair_ = 1;
  bool open_ = false;
  bool suspended_ = false;
  int failed_reads_ = 0;
};

}  // namespace voq
