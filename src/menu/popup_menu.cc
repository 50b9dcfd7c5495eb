// The popup menu's window geometry and its selection loop.
#include "menu/popup_menu.h"

#include <algorithm>

#include "menu/key_symbol.h"
#include "screen/console.h"
#include "screen/terminal_io.h"

namespace voq {
namespace {

struct MenuWindow {
  int top, left, height, width;
  int field_width;  // of each item's line: the longest item and two blanks
};

// The frame takes a line or column on each side; the inside is one line per
// item and two columns wider than the longest item. The window is pushed up
// and left just enough to fit, never down or right.
MenuWindow menu_window_for(int row, int column, const std::vector<std::string>& items) {
  std::size_t longest = 0;
  for (const std::string& item : items) longest = std::max(longest, item.size());
  const int height = static_cast<int>(items.size()) + 2;
  const int width = static_cast<int>(longest) + 4;
  const int top = row < screen_rows - height ? row : screen_rows - height;
  const int left = column < screen_columns - width ? column : screen_columns - width;
  return {top, left, height, width, static_cast<int>(longest) + 2};
}

void highlight(Console& console, int line, int field_width) {
  console.field_attribute(line, 0, field_width, inverse_attribute);
  console.set_cursor(line, 0);
}

// The index of the chosen item, or -1 for Esc.
int selected_line(Console& console, int item_count, int field_width) {
  int line = 0;
  for (;;) {
    highlight(console, line, field_width);
    const KeySymbol key = read_key(console);
    if (key.kind == KeyKind::esc) return -1;
    if (key.kind == KeyKind::cr || key == KeySymbol{KeyKind::ftast, 10}) return line;
    const int next = key.kind == KeyKind::up     ? line - 1
                     : key.kind == KeyKind::down ? line + 1
                                                 : line;
    if (next < 0 || next >= item_count || next == line) continue;
    console.field_attribute(line, 0, field_width, normal_attribute);
    line = next;
  }
}

}  // namespace

int popup_menu(Console& console, int row, int column, const std::vector<std::string>& items) {
  if (items.empty()) return menu_without_items;
  const MenuWindow window = menu_window_for(row, column, items);
  console.make_window(menu_window, normal_attribute, normal_attribute, "", window.top, window.left,
                      window.height, window.width);
  for (std::size_t line = 0; line < items.size(); ++line)
    console.field_text(static_cast<int>(line), 0, window.field_width, items[line]);
  const int choice = selected_line(console, static_cast<int>(items.size()), window.field_width) + 1;
  console.remove_window();
  return choice;
}

}  // namespace voq
