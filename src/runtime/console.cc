// Console operations shared by every dialogue, built on the console's own.
#include "runtime/console.h"

#include <string>

#include "runtime/key_press.h"

namespace voq {

void write_integer(Console& console, long long value) {
  console.write_text(std::to_string(value));
}

std::optional<std::string> read_answer(Console& console, std::string_view subject) {
  auto prepared = console.prepared_answer(subject);
  if (!prepared) return console.read_line();
  console.write_text(*prepared);
  return prepared;
}

void hit_any_key(Console& console) {
  console.new_line();
  console.new_line();
  console.write_text("   Hit any key to continue.");
  read_key_press(console);
}

}  // namespace voq
