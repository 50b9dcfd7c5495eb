// The full-screen editor: the text as lines, a cursor in them, and a view of
// the current window's size that follows the cursor both ways.
#include "fullscreen/text_editor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "fullscreen/window_text.h"
#include "screen/console.h"
#include "screen/key_press.h"
#include "text/text_lines.h"

namespace voq {
namespace {

struct Editor {
  std::vector<std::string> lines;  // never empty
  std::size_t row = 0;             // the cursor's line
  std::size_t column = 0;          // the cursor's byte in it, at most its length
  std::size_t top = 0;             // the first line shown
  std::size_t left = 0;            // the first column shown
  std::size_t rows = 0;
  std::size_t columns = 0;
};

// Every line feed ends a line, so a text that ends in one has an empty last
// line, and joining the lines gives back exactly the text.
std::vector<std::string> editor_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : text_lines(text)) lines.emplace_back(line);
  if (text.empty() || text.ends_with('\n')) lines.emplace_back();
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text = lines.front();
  for (std::size_t index = 1; index < lines.size(); ++index) (text += '\n') += lines[index];
  return text;
}

std::string& line(Editor& editor) {
  return editor.lines[editor.row];
}

void keep_column_in_line(Editor& editor) {
  editor.column = std::min(editor.column, line(editor).size());
}

void move_left(Editor& editor) {
  if (editor.column > 0) {
    --editor.column;
  } else if (editor.row > 0) {
    --editor.row;
    editor.column = line(editor).size();
  }
}

void move_right(Editor& editor) {
  if (editor.column < line(editor).size()) {
    ++editor.column;
  } else if (editor.row + 1 < editor.lines.size()) {
    ++editor.row;
    editor.column = 0;
  }
}

void move_up(Editor& editor) {
  if (editor.row > 0) --editor.row;
  keep_column_in_line(editor);
}

void move_down(Editor& editor) {
  if (editor.row + 1 < editor.lines.size()) ++editor.row;
  keep_column_in_line(editor);
}

// A page moves the view and the cursor together, by the window's height.
void page_up(Editor& editor) {
  const std::size_t page = std::min(editor.row, editor.rows);
  editor.row -= page;
  editor.top -= std::min(editor.top, page);
  keep_column_in_line(editor);
}

void page_down(Editor& editor) {
  const std::size_t page = std::min(editor.lines.size() - 1 - editor.row, editor.rows);
  const std::size_t last_top = editor.lines.size() - std::min(editor.lines.size(), editor.rows);
  editor.row += page;
  editor.top = std::min(editor.top + page, last_top);
  keep_column_in_line(editor);
}

void line_start(Editor& editor) {
  editor.column = 0;
}
void line_end(Editor& editor) {
  editor.column = line(editor).size();
}

void split_line(Editor& editor) {
  std::string rest = line(editor).substr(editor.column);
  line(editor).resize(editor.column);
  editor.lines.insert(editor.lines.begin() + static_cast<std::ptrdiff_t>(editor.row) + 1,
                      std::move(rest));
  ++editor.row;
  editor.column = 0;
}

// Joins the next line onto the cursor's line.
void join_next_line(Editor& editor) {
  const auto next = editor.lines.begin() + static_cast<std::ptrdiff_t>(editor.row) + 1;
  line(editor) += *next;
  editor.lines.erase(next);
}

void delete_forward(Editor& editor) {
  if (editor.column < line(editor).size()) {
    line(editor).erase(editor.column, 1);
  } else if (editor.row + 1 < editor.lines.size()) {
    join_next_line(editor);
  }
}

void delete_backward(Editor& editor) {
  if (editor.column == 0 && editor.row == 0) return;
  move_left(editor);
  delete_forward(editor);
}

void insert_character(Editor& editor, char character) {
  line(editor).insert(editor.column, 1, character);
  ++editor.column;
}

// Tab fills with blanks up to the next multiple of eight columns.
void insert_tab(Editor& editor) {
  do insert_character(editor, ' ');
  while (editor.column % tab_width != 0);
}

using EditorAction = void (*)(Editor&);
constexpr std::pair<KeyPress, EditorAction> editor_actions[] = {
    {keys::left, move_left},
    {keys::right, move_right},
    {keys::up, move_up},
    {keys::down, move_down},
    {keys::page_up, page_up},
    {keys::page_down, page_down},
    {keys::home, line_start},
    {keys::end, line_end},
    {keys::enter, split_line},
    {keys::delete_, delete_forward},
    {keys::backspace, delete_backward},
    {keys::tab, insert_tab},
};

// Any other key with a printable code is typed; the rest do nothing.
void act_on(Editor& editor, KeyPress key) {
  for (const auto& [action_key, action] : editor_actions) {
    if (action_key == key) return action(editor);
  }
  if (key >= ' ' && !keys::is_extended(key)) insert_character(editor, static_cast<char>(key));
}

void draw(Console& console, Editor& editor) {
  keep_in_view(editor.row, editor.rows, editor.top);
  keep_in_view(editor.column, editor.columns, editor.left);
  for (std::size_t row = 0; row < editor.rows; ++row) {
    const std::size_t index = editor.top + row;
    std::string shown;
    if (index < editor.lines.size() && editor.left < editor.lines[index].size())
      shown = editor.lines[index].substr(editor.left, editor.columns);
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    write_window_line(console, row, shown);
  }
  console.set_cursor(static_cast<int>(editor.row - editor.top),
                     static_cast<int>(editor.column - editor.left));
}

}  // namespace

std::string edit_text(Console& console, std::string_view text) {
  Editor editor{editor_lines(text)};
  editor.rows = static_cast<std::size_t>(console.window_rows());
  editor.columns = static_cast<std::size_t>(console.window_columns());
  for (;;) {
    draw(console, editor);
    const KeyPress key = read_key_press(console);
    if (key == keys::f10) return joined(editor.lines);
    act_on(editor, key);
  }
}

}  // namespace voq
