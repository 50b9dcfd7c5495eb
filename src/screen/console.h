// The console that every dialogue talks to: numbered windows on the 25x80 screen,
// output at the cursor of the current window, and keyboard input. The screen
// console draws real windows; the plain console runs the same dialogues line by
// line without them.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screen/terminal_io.h"

namespace voq {

// Thrown by read_char and read_line when the key source has nothing left to
// give (end of a key script, end of standard input).
//
// What a read throws -- EndOfInput, or the refusal that a console may throw
// from prepared_answer (the batch console's RefusedAnswer) -- is caught by no
// dialogue, menu or evaluation: each says in its contract that it lets it
// pass through unchanged, with the tables as they stood at that read. Only
// those who own the console catch it: the shell's run (the exit status for a
// script that ran out), the batch consultations and the rule tools (their
// message).
struct EndOfInput {};

// The longest line that read_line takes.
constexpr std::size_t longest_input_line = 127;

class Console {
 public:
  virtual ~Console() = default;

  // A new current window on top, cleared. A non-zero frame attribute draws a
  // single-line box with the title centred in its top line; the inside is then
  // two rows and two columns smaller. Making a window whose number is open
  // replaces that window. A window outside the screen is a FatalError.
  virtual void make_window(int number, int screen_attribute, int frame_attribute,
                           std::string_view title, int top, int left, int height, int width) = 0;
  // Makes that window current and brings it to the front.
  virtual void select_window(int number) = 0;
  // Blanks the inside of the current window; the cursor goes to its top left.
  virtual void clear_window() = 0;
  // Removes the current window; the window current before it is current again.
  virtual void remove_window() = 0;

  // Positions are inside the current window, counted from 0. A field outside
  // the window is a FatalError.
  virtual void set_cursor(int row, int column) = 0;
  virtual void field_attribute(int row, int column, int length, int attribute) = 0;
  // Writes text cut or padded with blanks to length; the cursor does not move.
  virtual void field_text(int row, int column, int length, std::string_view text) = 0;
  // The size of the current window's inside.
  virtual int window_rows() const = 0;
  virtual int window_columns() const = 0;

  // Output at the cursor, wrapping at the right edge and scrolling at the
  // bottom of the window's inside. Texts are code page 437 bytes.
  virtual void write_text(std::string_view text) = 0;
  // Moves to column 0 of the next line, scrolling at the bottom.
  virtual void new_line() = 0;

  // Echoing line editor: at most 127 characters, Backspace removes the last
  // one, Enter ends the line and writes nothing more. Empty when the user
  // leaves with Esc.
  virtual std::optional<std::string> read_line() = 0;
  // One key, not shown: a code page 437 code, or 0 followed on the next call
  // by the scan code of an extended key.
  virtual int read_char() = 0;

  // Answers given in advance, as a batch consultation's answers file gives
  // them. The subject is a condition's text, or "$" and a formula variable's
  // lower-case name. Empty: ask the user as usual. The screen console has none.
  // A console that refuses to ask again throws its own exception here.
  virtual std::optional<std::string> prepared_answer(std::string_view /*subject*/) {
    return std::nullopt;
  }
  // Whether the pause after a formula, which offers the why explanation,
  // waits for the user. A batch consultation goes straight on.
  virtual bool pauses_for_why() const { return true; }
  // Told of every answer a question accepted, prepared or typed, in order.
  virtual void record_answer(std::string_view /*subject*/, std::string_view /*answer*/) {}
};

// The line that answers a question: the prepared answer, written at the
// cursor as if it had been typed; without one, read_line, with before_reading
// (when not empty) called just before it. Empty on Esc. Console reads pass
// through.
std::optional<std::string> answer_or_read_line(Console& console,
                                               std::optional<std::string> prepared,
                                               const std::function<void()>& before_reading);
// The same with the console's prepared answer about the subject.
std::optional<std::string> read_answer(Console& console, std::string_view subject,
                                       const std::function<void()>& before_reading = nullptr);

// Writes the text at the cursor, then moves to the start of the next line.
void write_line(Console& console, std::string_view text);
// Writes a whole number at the cursor.
void write_integer(Console& console, long long value);
// Writes number_text of the value at the cursor.
void write_real(Console& console, double value);
// read_line, then number_value of the line; empty on Esc or when not a number.
std::optional<double> read_real(Console& console);
// Two line ends, "   Hit any key to continue.", then one key read without echo.
void hit_any_key(Console& console);

}  // namespace voq
