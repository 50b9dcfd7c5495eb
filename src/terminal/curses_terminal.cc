// The ncursesw terminal: drawing the screen, translating keys, and giving the
// terminal back however the program ends.
#define NCURSES_WIDECHAR 1
#include "terminal/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "screen/console.h"
#include "screen/fatal_error.h"
#include "screen/key_press.h"
#include "text/cp437.h"

namespace voq {
namespace {

// How long an Esc waits for the rest of a key's sequence, in milliseconds.
constexpr int escape_delay = 25;
// Reads that fail one after another before the input counts as ended.
constexpr int failed_reads_at_end = 16;

// What some terminals send for Enter.
constexpr wint_t line_feed = '\n';

// PC colour numbers 0 to 7 in curses' order.
constexpr short curses_colours[] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr std::string_view too_small_message =
    "VOQ needs a terminal of at least 80 columns and 25 rows. Please make this one larger.";

// What a signal handler or an emergency exit needs to give the terminal back.
// It is global because signal handlers cannot reach an object.
struct TakenTerminal {
  volatile std::sig_atomic_t taken = 0;  // the terminal is in curses mode
  bool open = false;                     // a CursesTerminal exists
  termios original{};
  bool have_original = false;
  std::terminate_handler previous_terminate = nullptr;
};
TakenTerminal taken_terminal;

void give_terminal_back() {
  if (!taken_terminal.taken) return;
  taken_terminal.taken = 0;
  endwin();
  if (taken_terminal.have_original) tcsetattr(STDIN_FILENO, TCSADRAIN, &taken_terminal.original);
}

// Ends the program as the signal would, after giving the terminal back.
extern "C" void give_back_and_end(int signal_number) {
  give_terminal_back();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void give_back_and_terminate() {
  give_terminal_back();
  if (taken_terminal.previous_terminate) taken_terminal.previous_terminate();
  std::abort();
}

constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

void catch_ending_signals() {
  struct sigaction action {};
  action.sa_handler = give_back_and_end;
  sigemptyset(&action.sa_mask);
  for (int signal_number : ending_signals) sigaction(signal_number, &action, nullptr);
}

void release_ending_signals() {
  for (int signal_number : ending_signals) std::signal(signal_number, SIG_DFL);
}

void register_emergency_exits() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(give_terminal_back);
  taken_terminal.previous_terminate = std::set_terminate(give_back_and_terminate);
}

// UTF-8 on the terminal whatever the environment says, but only for
// characters: numbers keep the C locale's decimal point.
void choose_utf8_locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

void set_up_modes() {
  raw();  // Ctrl-C is a key, not a signal
  noecho();
  nonl();  // Enter arrives as 13
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(escape_delay);
  if (has_colors()) start_color();
}

// The glyph that shows a byte on the terminal, one column wide.
wchar_t glyph(unsigned char character) {
  const auto code_point = static_cast<wchar_t>(cp437_to_unicode(character));
  return wcwidth(code_point) == 1 ? code_point : L'?';
}

// The text cut into lines of at most width characters, at blanks where it can.
void draw_from_top_cut_at_blanks(std::string_view text, int width) {
  if (width < 1) return;
  int row = 0;
  while (!text.empty() && row < LINES) {
    std::size_t length = std::min<std::size_t>(text.size(), width);
    const std::size_t blank = text.rfind(' ', length);
    if (length < text.size() && blank != std::string_view::npos && blank > 0) length = blank;
    mvaddnstr(row++, 0, text.data(), static_cast<int>(length));
    text.remove_prefix(length);
    while (text.starts_with(' ')) text.remove_prefix(1);
  }
}

bool is_too_small() {
  return LINES < screen_rows || COLS < screen_columns;
}

}  // namespace

CursesTerminal::CursesTerminal() {
  if (taken_terminal.open) throw FatalError(terminal_unusable, "The terminal is in use.");
  choose_utf8_locale();
  taken_terminal.have_original = tcgetattr(STDIN_FILENO, &taken_terminal.original) == 0;
  if (!newterm(nullptr, stdout, stdin))
    throw FatalError(terminal_unusable, "This terminal cannot be used; check TERM.");
  taken_terminal.open = true;
  taken_terminal.taken = 1;
  open_ = true;
  register_emergency_exits();
  catch_ending_signals();
  set_up_modes();
  redraw();
}

CursesTerminal::~CursesTerminal() {
  shutdown();
}

void CursesTerminal::shutdown() {
  if (!open_) return;
  open_ = false;
  if (!suspended_) give_terminal_back();
  release_ending_signals();
  taken_terminal.taken = 0;
  taken_terminal.open = false;
}

int CursesTerminal::read_char() {
  while (pending_.empty()) take_key();
  const int code = pending_.front();
  pending_.pop_front();
  return code;
}

void CursesTerminal::take_key() {
  wint_t key = 0;
  const int kind = get_wch(&key);
  if (kind == ERR) {
    // A signal interrupts a read now and then; input that keeps failing has ended.
    if (errno != EINTR && ++failed_reads_ >= failed_reads_at_end) throw EndOfInput{};
    return;
  }
  failed_reads_ = 0;
  if (kind == KEY_CODE_YES && key == KEY_RESIZE) return redraw();
  // Keys pressed while nothing can be seen must not act unseen.
  if (is_too_small()) return;
  if (kind == KEY_CODE_YES) return take_function_key(key);
  take_character(key);
}

void CursesTerminal::take_function_key(wint_t key) {
  if (const auto press = key_of_curses_code(static_cast<int>(key))) push_key(*press);
}

void CursesTerminal::push_key(KeyPress key) {
  if (!keys::is_extended(key)) return pending_.push_back(key);
  pending_.push_back(0);
  pending_.push_back(keys::scan_code(key));
}

void CursesTerminal::take_character(wint_t character) {
  // Backspace sends DEL on most terminals; a line feed is Ctrl-J or a terminal's Enter.
  if (character == keys::ascii_delete) return push_key(keys::backspace);
  if (character == line_feed) return push_key(keys::enter);
  if (character == 0) return;  // Ctrl-Space would pose as the start of an extended key
  // A character the code page lacks is refused aloud, not dropped unnoticed.
  if (auto byte = unicode_to_cp437(static_cast<char32_t>(character)))
    push_key(*byte);
  else
    beep();
}

void CursesTerminal::show(const ScreenImage& image, int cursor_row, int cursor_column) {
  image_ = image;
  cursor_row_ = std::clamp(cursor_row, 0, screen_rows - 1);
  cursor_column_ = std::clamp(cursor_column, 0, screen_columns - 1);
  if (!open_ || suspended_ || is_too_small()) return;
  draw_changed_cells();
  place_cursor();
  refresh();
}

void CursesTerminal::suspend() {
  if (!open_ || suspended_) return;
  suspended_ = true;
  def_prog_mode();
  give_terminal_back();
}

void CursesTerminal::resume() {
  if (!open_ || !suspended_) return;
  suspended_ = false;
  taken_terminal.taken = 1;
  reset_prog_mode();
  redraw();
}

// Everything from scratch: after a resize, a hand-over, or at start.
void CursesTerminal::redraw() {
  erase();
  clearok(curscr, TRUE);
  drawn_valid_ = false;
  if (is_too_small()) {
    curs_set(0);
    draw_from_top_cut_at_blanks(too_small_message, COLS);
  } else {
    curs_set(1);
    draw_changed_cells();
    place_cursor();
  }
  refresh();
}

void CursesTerminal::draw_changed_cells() {
  for (int row = 0; row < screen_rows; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      const Cell cell = image_[row][column];
      if (drawn_valid_ && drawn_[row][column] == cell) continue;
      draw_cell(row, column, cell);
    }
  }
  drawn_ = image_;
  drawn_valid_ = true;
}

void CursesTerminal::draw_cell(int row, int column, Cell cell) {
  const wchar_t text[] = {glyph(cell.character), L'\0'};
  attr_t attributes = (cell.attribute & 8) ? A_BOLD : A_NORMAL;
  short pair = 0;
  if (has_colors()) {
    pair = static_cast<short>(colour_pair(cell.attribute));
  } else if (cell.attribute & 0x70) {
    attributes |= A_REVERSE;
  }
  cchar_t shown{};
  setcchar(&shown, text, attributes, pair, nullptr);
  mvadd_wch(row, column, &shown);
}

void CursesTerminal::place_cursor() {
  move(cursor_row_, cursor_column_);
}

// The curses colour pair of a PC attribute's foreground and background,
// made when first needed; 0 (the terminal's own colours) when pairs run out.
int CursesTerminal::colour_pair(unsigned char attribute) {
  const int foreground = attribute & 7;
  const int background = (attribute >> 4) & 7;
  short& pair = pairs_[foreground * 8 + background];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    init_pair(next_pair_, curses_colours[foreground], curses_colours[background]);
    pair = next_pair_++;
  }
  return pair;
}

}  // namespace voq
