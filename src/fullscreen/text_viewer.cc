// The read-only viewer: the text's lines in the current window, scrolled by
// the arrow and page keys.
#include "fullscreen/text_viewer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fullscreen/window_text.h"
#include "screen/console.h"
#include "screen/key_press.h"
#include "text/text_lines.h"

namespace voq {
namespace {

struct Viewer {
  std::vector<std::string> lines;
  std::size_t widest = 0;  // the length of the longest line
  std::size_t top = 0;     // the first line shown
  std::size_t left = 0;    // the first column shown
  std::size_t rows = 0;
  std::size_t columns = 0;
};

// A tab moves to the next multiple of eight columns, as on a printer.
std::string expand_tabs(std::string_view line) {
  std::string out;
  for (char character : line) {
    if (character != '\t') {
      out += character;
      continue;
    }
    out.append(tab_width - out.size() % tab_width, ' ');
  }
  return out;
}

// The lines of the text; a line feed that ends the text opens no line.
std::vector<std::string> viewer_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : text_lines(text)) lines.push_back(expand_tabs(line));
  return lines;
}

void step_back(std::size_t& position) {
  if (position > 0) --position;
}

std::size_t last_top(const Viewer& viewer) {
  return viewer.lines.size() > viewer.rows ? viewer.lines.size() - viewer.rows : 0;
}

std::size_t last_left(const Viewer& viewer) {
  return viewer.widest > viewer.columns ? viewer.widest - viewer.columns : 0;
}

void draw(Console& console, const Viewer& viewer) {
  for (std::size_t row = 0; row < viewer.rows; ++row) {
    const std::size_t index = viewer.top + row;
    std::string_view line;
    if (index < viewer.lines.size()) line = viewer.lines[index];
    line = line.substr(std::min(viewer.left, line.size()));
    write_window_line(console, row, line);
  }
  console.set_cursor(0, 0);
}

// Moves the view for one key; false for a key that ends the viewer.
bool scroll(Viewer& viewer, KeyPress key) {
  switch (key) {
    case keys::up:
      step_back(viewer.top);
      break;
    case keys::down:
      viewer.top = std::min(viewer.top + 1, last_top(viewer));
      break;
    case keys::left:
      step_back(viewer.left);
      break;
    case keys::right:
      viewer.left = std::min(viewer.left + 1, last_left(viewer));
      break;
    case keys::page_up:
      viewer.top -= std::min(viewer.top, viewer.rows);
      break;
    case keys::page_down:
      viewer.top = std::min(viewer.top + viewer.rows, last_top(viewer));
      break;
    case keys::home:
      viewer.top = viewer.left = 0;
      break;
    case keys::end:
      viewer.top = last_top(viewer);
      break;
    case keys::f10:
    case keys::escape:
      return false;
  }
  return true;
}

}  // namespace

void view_text(Console& console, std::string_view text) {
  Viewer viewer{viewer_lines(text)};
  for (const auto& line : viewer.lines) viewer.widest = std::max(viewer.widest, line.size());
  viewer.rows = static_cast<std::size_t>(console.window_rows());
  viewer.columns = static_cast<std::size_t>(console.window_columns());
  draw(console, viewer);
  while (scroll(viewer, read_key_press(console))) draw(console, viewer);
}

}  // namespace voq
