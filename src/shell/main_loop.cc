// The main loop: window 1 over the whole screen, the menu at row 6, column 15.
#include "shell/main_loop.h"

#include "menu/popup_menu.h"
#include "screen/console.h"
#include "screen/terminal_io.h"
#include "shell/dispatch.h"
#include "shell/file_commands.h"

namespace voq {

void main_goal(Services& services, const std::string& rule_file) {
  Console& console = services.console;
  console.make_window(main_window, inverse_attribute, normal_attribute, main_window_title, 0, 0,
                      screen_rows, screen_columns);
  if (!rule_file.empty()) load_rule_set_file(services.kb, console, rule_file);
  const std::vector<std::string> items = menu_items();
  for (;;) {
    // Selecting brings window 1 back to the front after commands that left
    // other windows open.
    console.select_window(main_window);
    console.clear_window();
    const int choice = popup_menu(console, main_menu_row, main_menu_column, items);
    if (dispatch_command(choice, services) && choice == end_choice) return;
  }
}

}  // namespace voq
