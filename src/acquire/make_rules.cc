// Make Rules for a New Expert System: the sections in order, then the closing text.
#include "acquire/make_rules.h"

#include "acquire/section_dialogues.h"

namespace voq {
namespace {

void tell_how_to_keep_the_rules(Console& console) {
  console.clear_window();
  console.new_line();
  console.new_line();
  console.write_text("     To make these rules permanent, save them ");
  console.write_text("to a file (see main menu).");
  console.new_line();
  console.new_line();
  console.write_text("     The rules can be changed, after saving,");
  console.new_line();
  console.write_text("        by using the edit function (see main menu).");
  console.new_line();
}

}  // namespace

void make_rules(KnowledgeBase& kb, Console& console) {
  console.clear_window();
  collect_implications(kb, console);
  define_general_formulas(kb, console);
  define_terminal_nodes(kb, console);
  define_hypothesis_nodes(kb, console);
  tell_how_to_keep_the_rules(console);
  hit_any_key(console);
}

void collect_implications(KnowledgeBase& kb, Console& console) {
  for (const ImplicationKind& kind : implication_kinds()) define_implications(kb, console, kind);
}

}  // namespace voq
