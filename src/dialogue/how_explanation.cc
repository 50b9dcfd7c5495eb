// The how dialogue of the result summary.
#include "dialogue/how_explanation.h"

#include <optional>
#include <string>

#include "dialogue/why_explanation.h"
#include "text/number_text.h"
#include "text/text_tokens.h"

namespace voq {
namespace {

// The line from its second token on, the blanks before that token dropped and
// everything after it kept; empty for a line of fewer than two tokens.
std::optional<std::string> named_conclusion(std::string_view line) {
  const auto first = next_token(line);
  if (!first) return std::nullopt;
  const auto second = next_token(first->rest);
  if (!second) return std::nullopt;
  return second->text + std::string(second->rest);
}

void show_rule(Console& console, const InferSummary& fact) {
  console.write_text("Concluded:  ");
  write_line(console, fact.rule->conclusion);
  const auto phrase = kind_phrase(fact.rule->kind);
  if (!phrase) return;
  console.write_text(" from");
  write_line(console, *phrase);
  console.write_text(" premise 1 was: ");
  write_line(console, fact.rule->premise1);
  // Simple and formula implications show their "dummy" here.
  console.write_text(" premise 2 was: ");
  write_line(console, fact.rule->premise2);
  console.write_text("The certainty from use of this rule alone was: ");
  write_real(console, fact.certainty);
  console.new_line();
  console.new_line();
}

void show_rules(const KnowledgeBase& kb, Console& console, const std::string& conclusion) {
  console.clear_window();
  write_line(console, "The rule(s) that bear upon this conclusion are: ");
  console.new_line();
  for (const InferSummary& fact : kb.infer_summary_of(conclusion)) show_rule(console, fact);
}

// Once per terminal_node fact of the text, every answer recorded for it.
void show_answers(const KnowledgeBase& kb, Console& console, const std::string& condition) {
  for ([[maybe_unused]] const TerminalNode& terminal : kb.terminal_nodes_of(condition)) {
    for (const Evidence& answer : kb.evidence_of(condition)) {
      write_line(console, "You told me that: ");
      console.write_text("   ");
      write_line(console, condition);
      console.write_text("with a certainty of: ");
      write_real(console, answer.certainty);
      console.new_line();
    }
  }
}

}  // namespace

bool how_dialogue(KnowledgeBase& kb, Console& console, std::string_view hypothesis) {
  if (!kb.is_hypothesis_node(hypothesis)) return false;
  for (;;) {
    console.new_line();
    write_line(console, "Type h(how) conclusion, or c(continue).");
    const auto line = console.read_line();
    if (!line) continue;
    console.new_line();
    if (explain_how(kb, console, *line)) return true;
  }
}

bool explain_how(KnowledgeBase& kb, Console& console, std::string_view line) {
  if (line == "c") return true;
  const auto conclusion = named_conclusion(line);
  if (!conclusion) return false;
  // The answers are shown only for a text that no implication produced.
  if (kb.infer_summary_of(*conclusion).any())
    show_rules(kb, console, *conclusion);
  else
    show_answers(kb, console, *conclusion);
  return false;
}

}  // namespace voq
