// The main program's loop: the main window, the main menu, one command after
// another until "End this program.".
#pragma once
#include <string>

namespace voq {

struct Services;

// The main window's number and title.
constexpr int main_window = 1;
constexpr const char* main_window_title = "VOQ -- Expert System Development Shell";
// Where the main menu is requested on the screen.
constexpr int main_menu_row = 6;
constexpr int main_menu_column = 15;

// Makes the main window once, then shows the menu in the cleared main window
// and runs the chosen command, again and again. Returns when "End this
// program." is chosen. A failing command is not reported; the menu returns.
// A rule file named at the start is loaded first, as Load loads one.
void main_goal(Services& services, const std::string& rule_file = {});

}  // namespace voq
