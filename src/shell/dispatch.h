// The ten commands of the main menu: their item texts, the tables each one
// empties before it starts, and the operation it runs.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/services.h"

namespace voq {

class KnowledgeBase;

struct MenuCommand {
  std::string_view item;
  // Empties tables before the command starts; null: the command keeps them.
  void (*clear_tables)(KnowledgeBase&);
  // False when the command failed; the menu returns either way.
  bool (*run)(Services&);
};

// The commands in menu order: the command for choice N is element N - 1.
std::span<const MenuCommand> menu_commands();
// Their item texts, in the same order.
std::vector<std::string> menu_items();

// The choice of "End this program.".
constexpr int end_choice = 10;

// Empties the command's tables, then runs it. False for a choice without a
// command (0 from Esc, 255) and whenever the command fails.
bool dispatch_command(int choice, Services& services);

}  // namespace voq
