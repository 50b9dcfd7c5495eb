// Lines across a window and a cursor kept in view.
#include "fullscreen/window_text.h"

#include "screen/console.h"

namespace voq {

void write_window_line(Console& console, std::size_t row, std::string_view text) {
  console.field_text(static_cast<int>(row), 0, console.window_columns(), text);
}

void keep_in_view(std::size_t cursor, std::size_t size, std::size_t& first) {
  if (cursor < first) first = cursor;
  if (cursor >= first + size) first = cursor - size + 1;
}

}  // namespace voq
