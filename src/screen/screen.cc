// The screen of windows: each window holds its own cells, and the picture is
// drawn from them bottom to top.
#include "screen/screen.h"

#include <algorithm>
#include <string>

#include "screen/fatal_error.h"

namespace voq {
namespace {

// Single-line box, code page 437.
constexpr unsigned char top_left_corner = 218;
constexpr unsigned char horizontal_line = 196;
constexpr unsigned char top_right_corner = 191;
constexpr unsigned char vertical_line = 179;
constexpr unsigned char bottom_left_corner = 192;
constexpr unsigned char bottom_right_corner = 217;

// The refusal message in make_window spells these limits out as text, so a change here needs one
// there too.
constexpr int lowest_window_number = 1;
constexpr int highest_window_number = 127;

bool fits_on_screen(int top, int left, int height, int width) {
  // The far edges may touch the screen's: top 20 with height 5 fills rows 20 to 24 and fits, while
  // height 6 does not.
  return top >= 0 && left >= 0 && height >= 1 && width >= 1 && top + height <= screen_rows &&
         left + width <= screen_columns;
}

[[noreturn]] void window_outside(int number, int top, int left, int height, int width) {
  throw FatalError(window_outside_screen,
                   "Window " + std::to_string(number) + " at row " + std::to_string(top) +
                       ", column " + std::to_string(left) + " with " + std::to_string(height) +
                       " rows and " + std::to_string(width) + " columns is outside the screen");
}

}  // namespace

// The bare screen is window 0 at the bottom of the list. Its number lies below the range
// make_window accepts, so it can be neither replaced nor erased there, and current() relies on it
// always being present.
Screen::Screen() {
  Window bare{0, 0, 0,           screen_rows,    screen_columns,
              0, 0, screen_rows, screen_columns, normal_attribute,
              {}};
  bare.cells.assign(screen_rows * screen_columns, Cell{});
  windows_.push_back(std::move(bare));
}

void Screen::make_window(int number, int screen_attribute, int frame_attribute,
                         std::string_view title, int top, int left, int height, int width) {
  const int frame = frame_attribute != 0 ? 1 : 0;
  if (number < lowest_window_number || number > highest_window_number)
    throw FatalError(window_outside_screen,
                     "Window number " + std::to_string(number) + " is not between 1 and 127");
  // A frame needs room for at least one inside cell, so the smallest framed window is 3x3 and the
  // smallest unframed one 1x1. These checks come before the erase, so a refused window leaves the
  // open ones untouched.
  if (!fits_on_screen(top, left, height, width) || height <= 2 * frame || width <= 2 * frame)
    window_outside(number, top, left, height, width);
  // The replacement is added at the top, even when the old window lay beneath others.
  std::erase_if(windows_, [number](const Window& window) { return window.number == number; });
  const auto attribute = static_cast<unsigned char>(screen_attribute);
  // With a frame the inside starts at 1,1 within the cells: a 10x40 window has an inside of 8x38.
  // Without one, the inside and the window coincide.
  Window window{
      number,    top, left, height, width, frame, frame, height - 2 * frame, width - 2 * frame,
      attribute, {}};
  window.cells.assign(height * width, Cell{' ', attribute});
  if (frame) draw_frame(window, static_cast<unsigned char>(frame_attribute), title);
  windows_.push_back(std::move(window));
}

void Screen::draw_frame(Window& window, unsigned char frame_attribute, std::string_view title) {
  // Addresses the whole window, frame included, unlike Window::at, which counts from the inside
  // and could not reach the border.
  auto cell = [&window](int row, int column) -> Cell& {
    return window.cells[row * window.width + column];
  };
  const int bottom = window.height - 1;
  const int right = window.width - 1;
  for (int column = 1; column < right; ++column) {
    cell(0, column) = {horizontal_line, frame_attribute};
    cell(bottom, column) = {horizontal_line, frame_attribute};
  }
  for (int row = 1; row < bottom; ++row) {
    cell(row, 0) = {vertical_line, frame_attribute};
    cell(row, right) = {vertical_line, frame_attribute};
  }
  cell(0, 0) = {top_left_corner, frame_attribute};
  cell(0, right) = {top_right_corner, frame_attribute};
  cell(bottom, 0) = {bottom_left_corner, frame_attribute};
  cell(bottom, right) = {bottom_right_corner, frame_attribute};
  // The title never covers the corners.
  const std::string_view shown = title.substr(0, window.width - 2);
  // A title of 5 in a window 20 wide starts at (20 - 5) / 2 = 7. The longest title kept, 18,
  // starts at 1, just after the corner.
  const int start = (window.width - static_cast<int>(shown.size())) / 2;
  for (std::size_t index = 0; index < shown.size(); ++index)
    cell(0, start + static_cast<int>(index)) = {static_cast<unsigned char>(shown[index]),
                                                frame_attribute};
}

void Screen::select_window(int number) {
  // The search skips the bare screen, so number 0 is refused as not open; raising it would hide
  // every window.
  auto found = std::find_if(windows_.begin() + 1, windows_.end(),
                            [number](const Window& window) { return window.number == number; });
  if (found == windows_.end())
    throw FatalError(window_not_open, "Window " + std::to_string(number) + " is not open");
  // Moves the found window to the end and each one above it down a place, keeping their order: 0 1
  // 2 3 becomes 0 2 3 1 when 1 is selected.
  std::rotate(found, found + 1, windows_.end());
}

void Screen::clear_window() {
  Window& window = current();
  // Window::at covers the inside only, so the frame and title stay. Attributes set by
  // field_attribute go back to the window's own.
  for (int row = 0; row < window.rows; ++row)
    for (int column = 0; column < window.columns; ++column)
      window.at(row, column) = {' ', window.screen_attribute};
  window.cursor_row = 0;
  window.cursor_column = 0;
}

void Screen::remove_window() {
  // The first entry is the bare screen and must stay, or current() would have nothing to return.
  if (windows_.size() > 1) windows_.pop_back();
}

void Screen::set_cursor(int row, int column) {
  // Unlike put, this cannot leave the cursor in the pending-wrap column: the last column accepted
  // is columns - 1.
  check_field(row, column, 1);
  current().cursor_row = row;
  current().cursor_column = column;
}

void Screen::field_attribute(int row, int column, int length, int attribute) {
  // The whole field is checked before any cell changes, so a refused call leaves the window as it
  // was.
  check_field(row, column, length);
  Window& window = current();
  for (int index = 0; index < length; ++index)
    window.at(row, column + index).attribute = static_cast<unsigned char>(attribute);
}

void Screen::field_text(int row, int column, int length, std::string_view text) {
  check_field(row, column, length);
  Window& window = current();
  for (int index = 0; index < length; ++index) {
    const bool inside_text = index < static_cast<int>(text.size());
    window.at(row, column + index).character =
        inside_text ? static_cast<unsigned char>(text[index]) : ' ';
  }
}

void Screen::check_field(int row, int column, int length) const {
  const Window& window = current();
  // In a window 80 wide, column 70 takes a length of up to 10. Length 0 is accepted, but its
  // column must still lie inside.
  if (row >= 0 && row < window.rows && column >= 0 && length >= 0 &&
      column + length <= window.columns && column < window.columns)
    return;
  throw FatalError(field_outside_window, "Field at row " + std::to_string(row) + ", column " +
                                             std::to_string(column) + " of length " +
                                             std::to_string(length) + " is outside window " +
                                             std::to_string(window.number));
}

void Screen::write_text(std::string_view text) {
  for (char character : text) {
    // A line feed inside a text breaks the line, as it does on the plain
    // console, rather than showing its glyph.
    if (character == '\n')
      new_line();
    else
      put(static_cast<unsigned char>(character));
  }
}

void Screen::put(unsigned char character) {
  // The reference stays valid across new_line, which changes cells and cursor but never the list
  // of windows.
  Window& window = current();
  // The wrap waits for the next character, so a line that fills the width
  // exactly followed by new_line leaves no empty line.
  if (window.cursor_column >= window.columns) new_line();
  // The cell takes the window's own attribute, replacing one that field_attribute gave it.
  window.at(window.cursor_row, window.cursor_column) = {character, window.screen_attribute};
  ++window.cursor_column;
}

void Screen::new_line() {
  Window& window = current();
  // Going to column 0 also cancels a pending wrap. On the last row the cursor row stays and the
  // contents move up instead.
  window.cursor_column = 0;
  if (window.cursor_row + 1 < window.rows) {
    ++window.cursor_row;
    return;
  }
  scroll_up();
}

// The cells of one inside line lie side by side, so a line moves as one run.
void Screen::scroll_up() {
  Window& window = current();
  // Rows are copied from the top down, so each is read before it is overwritten. In a window of
  // one row the loop does not run and the row is just blanked.
  for (int row = 0; row + 1 < window.rows; ++row)
    std::copy_n(&window.at(row + 1, 0), window.columns, &window.at(row, 0));
  std::fill_n(&window.at(window.rows - 1, 0), window.columns, Cell{' ', window.screen_attribute});
}

void Screen::erase_back() {
  Window& window = current();
  // After a full line of 38 the column is 38, so one step back lands on 37, the last character
  // written. From column 0 it goes to the last column of the row above, which undoes a wrap.
  if (window.cursor_column > 0) {
    --window.cursor_column;
  } else if (window.cursor_row > 0) {
    --window.cursor_row;
    window.cursor_column = window.columns - 1;
  } else {
    return;
  }
  window.at(window.cursor_row, window.cursor_column) = {' ', window.screen_attribute};
}

int Screen::window_rows() const {
  return current().rows;
}
int Screen::window_columns() const {
  return current().columns;
}
int Screen::cursor_row() const {
  return current().cursor_row;
}
int Screen::cursor_column() const {
  return current().cursor_column;
}
int Screen::current_window() const {
  return current().number;
}

// Later windows overwrite earlier ones, so the current window is on top. The bare screen comes
// first and covers every cell, and make_window's bounds check keeps all indexes inside the image.
ScreenImage Screen::compose() const {
  ScreenImage image{};
  for (const Window& window : windows_)
    for (int row = 0; row < window.height; ++row)
      for (int column = 0; column < window.width; ++column)
        image[window.top + row][window.left + column] = window.cells[row * window.width + column];
  return image;
}

int Screen::screen_cursor_row() const {
  const Window& window = current();
  // A framed window at top 5 with its cursor on inside row 2 gives 5 + 1 + 2 = 8.
  return window.top + window.inside_top + window.cursor_row;
}

int Screen::screen_cursor_column() const {
  const Window& window = current();
  // A pending wrap shows the cursor on the last column.
  const int column = std::min(window.cursor_column, window.columns - 1);
  return window.left + window.inside_left + column;
}

// The current window is whichever is last in the list. Do not keep the reference across
// make_window, select_window or remove_window, which add, reorder or drop entries.
Screen::Window& Screen::current() {
  return windows_.back();
}
const Screen::Window& Screen::current() const {
  return windows_.back();
}

}  // namespace voq
