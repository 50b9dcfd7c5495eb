// The dispatch table of the main menu. Each row is one command: what the
// menu shows, which tables it empties first, and what it runs.
#include "shell/dispatch.h"

#include "acquire/make_rules.h"
#include "fullscreen/text_viewer.h"
#include "infer/consultation.h"
#include "kb/knowledge_base.h"
#include "process/command_interpreter.h"
#include "screen/console.h"
#include "shell/file_commands.h"
#include "shell/help_file.h"

namespace voq {
namespace {

// A missing or unreadable help file ends the command without a word.
bool show_help(Services& services) {
  const auto text = read_help_text();
  if (!text) return false;
  view_text(services.console, *text);
  return true;
}

bool dos_access(Services& services) {
  return services.interpreter.run_command(services.console, "");
}

// The dialogue always runs to its end; the new rules stay in the tables.
bool make_new_rules(Services& services) {
  make_rules(services.kb, services.console);
  return true;
}

// A consultation always runs to its end (or stops with its own message).
bool run_expert_system(Services& services) {
  run_consultation(services.kb, services.console);
  return true;
}

bool end_program(Services&) {
  return true;
}

void clear_all_tables(KnowledgeBase& kb) {
  kb.clear_all_tables();
}

// A run keeps the rule set and starts from fresh consultation tables.
void clear_for_consultation(KnowledgeBase& kb) {
  kb.clear_consultation_state();
  kb.clear_formula_stacks();
}

// The order of the rows is the order of the menu. The tables a command
// empties are part of its behaviour: Make Rules, Load and Edit start from an
// empty knowledge base, Run keeps the rule set, the others change nothing.
constexpr MenuCommand commands[] = {
    {"Help Information", nullptr, show_help},
    {"Make Rules for a New Expert System", clear_all_tables, make_new_rules},
    {"Inspect the Rule Set that is Loaded", nullptr, inspect_command},
    {"Save the Rule Set that is Loaded", nullptr, save_command},
    {"Load an Existing Rule Set", clear_all_tables, load_command},
    {"Run the Presently Loaded Expert System", clear_for_consultation, run_expert_system},
    {"Edit an Existing Rule Set", clear_all_tables, edit_command},
    {"Print an Existing Rule Set", nullptr, print_command},
    {"DOS Access", nullptr, dos_access},
    {"End this program.", nullptr, end_program},
};

}  // namespace

std::span<const MenuCommand> menu_commands() {
  return commands;
}

std::vector<std::string> menu_items() {
  std::vector<std::string> items;
  for (const MenuCommand& command : commands) items.emplace_back(command.item);
  return items;
}

bool dispatch_command(int choice, Services& services) {
  if (choice < 1 || choice > static_cast<int>(std::size(commands))) return false;
  const MenuCommand& command = commands[choice - 1];
  if (command.clear_tables) command.clear_tables(services.kb);
  return command.run(services);
}

}  // namespace voq
