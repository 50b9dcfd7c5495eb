// The popup menu: items in a framed window of their own, a highlight bar moved
// with the arrow keys, and the number of the chosen item.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <string>
#include <vector>

namespace voq {

class Console;

// The menu's window number and what popup_menu answers besides an item.
constexpr int menu_window = 3;
constexpr int menu_left_with_esc = 0;
constexpr int menu_without_items = 255;

// Shows the items with the window's top-left corner at row, column of the
// screen (moved up and left just enough to fit) and returns the 1-based
// position of the item chosen with Enter or F10; 0 when the user leaves with
// Esc, 255 for no items (nothing is shown). Up and Down move the highlight and
// stop at the ends; every other key is ignored. The menu's window is removed
// again, so the window current before is current afterwards. A menu that
// cannot fit on the screen at all is a FatalError.
int popup_menu(Console& console, int row, int column, const std::vector<std::string>& items);

}  // namespace voq
