// The section dialogues of Make Rules: the forms, their shared questions and
// the loop that repeats a form until the user wants no more of its kind.
#include "acquire/section_dialogues.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "acquire/acquisition_prompts.h"
#include "kb/implication_kinds.h"
#include "kb/vocabulary.h"
#include "text/number_text.h"

namespace voq {
namespace {

// Enters one definition and stores it; false when the form was refused or a
// line was left with Esc, and then nothing is stored.
using Definition = std::function<bool()>;

struct SectionQuestion {
  std::string_view heading;
  std::string_view question;
};

constexpr std::string_view collecting_rules = "     COLLECTING RULES";

// The premise text and the polarity that its NOT answer gave.
struct Premise {
  std::string polarity;
  std::string text;
};

struct NodeSection {
  std::string_view heading;
  std::string_view prompt;
};

const NodeSection terminal_section{"     DEFINING THE TERMINAL NODES IN THIS RULE SET.",
                                   "Enter the text that defines one terminal node: "};
const NodeSection hypothesis_section{"     DEFINING THE HYPOTHESIS NODES IN THIS RULE SET.",
                                     "Enter the string that defines one hypothesis node: "};

// Repeats definitions until more_of_this_kind says no more; a refused form is
// simply started again.
void define_until_no_more(Console& console, const Definition& enter_definition) {
  do {
    while (!enter_definition()) {
    }
  } while (!more_of_this_kind(console));
}

void optional_section(Console& console, const SectionQuestion& opening,
                      const Definition& enter_definition) {
  console.clear_window();
  if (!section_question(console, opening.heading, opening.question)) return;
  define_until_no_more(console, enter_definition);
}

void start_form(Console& console, std::string_view title) {
  console.clear_window();
  console.new_line();
  console.write_text(title);
  console.new_line();
  console.new_line();
}

// The prompt, then the answer read on the next line.
std::optional<std::string> ask_on_next_line(Console& console, std::string_view prompt) {
  console.write_text(prompt);
  console.new_line();
  return console.read_line();
}

// A form's text question: the answer on the next line, then a line break.
std::optional<std::string> ask_text(Console& console, std::string_view prompt) {
  auto answer = ask_on_next_line(console, prompt);
  if (answer) console.new_line();
  return answer;
}

// The premise and its NOT question; empty when the NOT answer is refused.
std::optional<Premise> ask_premise(Console& console, const PremiseQuestions& questions) {
  auto text = ask_text(console, questions.premise);
  if (!text) return std::nullopt;
  console.write_text(questions.not_question);
  auto answer = console.read_line();
  if (!answer) return std::nullopt;
  auto polarity = polarity_of_not_answer(*answer);
  if (!polarity) return std::nullopt;
  console.new_line();
  return Premise{std::string(*polarity), *text};
}

// The premises in form order; a form with one premise leaves the second one
// dummy, as the rule record of its kind has it.
std::optional<std::array<Premise, 2>> ask_premises(Console& console,
                                                   std::span<const PremiseQuestions> questions) {
  const Premise unused{std::string(dummy), std::string(dummy)};
  std::array<Premise, 2> premises{unused, unused};
  for (std::size_t index = 0; index < questions.size(); ++index) {
    auto premise = ask_premise(console, questions[index]);
    if (!premise) return std::nullopt;
    premises[index] = *premise;
  }
  return premises;
}

// Stored as typed: only "r" and "n" mean something to the inference engine.
std::optional<std::string> ask_reversibility(Console& console) {
  console.write_text("Is the rule to be reversible or not (type r/n)?   ");
  auto answer = console.read_line();
  if (answer) console.new_line();
  return answer;
}

// Any number is accepted without a range check, except one too large for a
// real: it could not be written to a rule file and read back.
std::optional<double> ask_certainty(Console& console) {
  console.write_text("What is the certainty?   ");
  auto certainty = read_real(console);
  if (!certainty || !std::isfinite(*certainty)) return std::nullopt;
  return certainty;
}

bool enter_implication(KnowledgeBase& kb, Console& console, const ImplicationKind& kind) {
  start_form(console, kind.form.title);
  auto conclusion = ask_text(console, "What is to be Concluded from this implication?  ");
  if (!conclusion) return false;
  auto premises = ask_premises(console, kind.form.premises);
  if (!premises) return false;
  auto reversibility = ask_reversibility(console);
  if (!reversibility) return false;
  auto certainty = ask_certainty(console);
  if (!certainty) return false;
  const auto& [first, second] = *premises;
  kb.voq.add_end({std::string(kind.letter), *reversibility, *conclusion, first.polarity, first.text,
                  second.polarity, second.text, *certainty});
  return true;
}

bool enter_general_formula(KnowledgeBase& kb, Console& console) {
  start_form(console, "     DEFINING A GENERAL PURPOSE FORMULA.");
  auto name = ask_text(console, "What is name of the variable being defined?  ");
  if (!name) return false;
  auto expression = ask_text(console, "What is the expression that defines the variable?  ");
  if (!expression) return false;
  kb.definer.add_end({*name, *expression});
  return true;
}

template <class Node>
bool enter_node(FactTable<Node>& table, Console& console, std::string_view prompt) {
  console.new_line();
  console.new_line();
  auto text = ask_on_next_line(console, prompt);
  if (!text) return false;
  table.add_end(Node{*text});
  return true;
}

// The window is cleared once: the definitions follow one another down it.
template <class Node>
void define_nodes(FactTable<Node>& table, Console& console, const NodeSection& section) {
  console.clear_window();
  console.new_line();
  console.write_text(section.heading);
  define_until_no_more(console, [&] { return enter_node(table, console, section.prompt); });
}

}  // namespace

void define_implications(KnowledgeBase& kb, Console& console, const ImplicationKind& kind) {
  optional_section(console, {collecting_rules, kind.form.question},
                   [&] { return enter_implication(kb, console, kind); });
}

void define_simple_implications(KnowledgeBase& kb, Console& console) {
  define_implications(kb, console, *implication_kind(simple_kind));
}

void define_and_implications(KnowledgeBase& kb, Console& console) {
  define_implications(kb, console, *implication_kind(and_kind));
}

void define_or_implications(KnowledgeBase& kb, Console& console) {
  define_implications(kb, console, *implication_kind(or_kind));
}

void define_formula_implications(KnowledgeBase& kb, Console& console) {
  define_implications(kb, console, *implication_kind(formula_kind));
}

void define_general_formulas(KnowledgeBase& kb, Console& console) {
  const SectionQuestion opening{"     COLLECTING FORMULAS",
                                "Do you need to define any general formulas?"};
  optional_section(console, opening, [&] { return enter_general_formula(kb, console); });
}

void define_terminal_nodes(KnowledgeBase& kb, Console& console) {
  define_nodes(kb.terminal_node, console, terminal_section);
}

void define_hypothesis_nodes(KnowledgeBase& kb, Console& console) {
  define_nodes(kb.hypothesis_node, console, hypothesis_section);
}

}  // namespace voq
