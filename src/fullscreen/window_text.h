// What the full-screen dialogues (viewer, editor, file picker) share: the tab
// width, a line written across the current window, and a cursor kept in view.
#pragma once
#include <cstddef>
#include <string_view>

namespace voq {

class Console;

// A tab moves to the next multiple of this many columns, as on a printer.
constexpr std::size_t tab_width = 8;

// Writes the text as that row of the current window, cut or padded with
// blanks to the window's whole width.
void write_window_line(Console& console, std::size_t row, std::string_view text);

// Moves first, the first of size places that are shown, as little as brings
// cursor into view.
void keep_in_view(std::size_t cursor, std::size_t size, std::size_t& first);

}  // namespace voq
