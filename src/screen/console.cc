// Console operations shared by every dialogue, built on the console's own.
#include "screen/console.h"

#include <string>

#include "screen/key_press.h"
#include "text/number_text.h"

namespace voq {

// The text and the line end go out as two separate calls, so any wrapping or scrolling the text
// causes comes before the line ends.
void write_line(Console& console, std::string_view text) {
  console.write_text(text);
  console.new_line();
}

void write_integer(Console& console, long long value) {
  console.write_text(std::to_string(value));
}

void write_real(Console& console, double value) {
  console.write_text(number_text(value));
}

std::optional<double> read_real(Console& console) {
  auto line = console.read_line();
  if (!line) return std::nullopt;
  return number_value(*line);
}

// Neither path ends the line, since read_line writes nothing for Enter, so callers do that
// themselves in both cases. A prepared answer skips before_reading and read_line's length limit.
std::optional<std::string> answer_or_read_line(Console& console,
                                               std::optional<std::string> prepared,
                                               const std::function<void()>& before_reading) {
  if (!prepared) {
    // Calling an empty std::function throws std::bad_function_call, and read_answer's default
    // argument makes one.
    if (before_reading) before_reading();
    return console.read_line();
  }
  console.write_text(*prepared);
  return prepared;
}

std::optional<std::string> read_answer(Console& console, std::string_view subject,
                                       const std::function<void()>& before_reading) {
  return answer_or_read_line(console, console.prepared_answer(subject), before_reading);
}

void hit_any_key(Console& console) {
  console.new_line();
  console.new_line();
  console.write_text("   Hit any key to continue.");
  // Takes both halves of an extended key: F1 arrives as 0 then 59, and a single read_char would
  // leave the 59 for the next read.
  read_key_press(console);
}

}  // namespace voq
