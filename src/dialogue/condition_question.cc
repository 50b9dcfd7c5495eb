// Asking a condition, and the why-or-continue pause after a formula.
#include "dialogue/condition_question.h"

#include <cmath>
#include <optional>
#include <string>

#include "dialogue/why_chain.h"
#include "text/number_text.h"

namespace voq {
namespace {

void show_question(Console& console, ConditionAnswers* keeper, Text condition) {
  console.new_line();
  console.clear_window();
  console.write_text("For this condition:");
  console.new_line();
  console.new_line();
  console.write_text("    ");
  if (keeper)
    keeper->write_condition(condition);
  else
    console.write_text(condition);
  console.new_line();
  console.new_line();
  console.write_text("Type y(yes), n(no), or w(why),");
  console.new_line();
  console.write_text(" or give a certainty (-1.0 to +1.0).");
  console.new_line();
  console.new_line();
}

// The certainty an answer stands for; empty when the question must be shown
// again. Any answer that is not "w" ends a why walk, even one that is then
// refused, so the next "w" starts again from the innermost implication. A
// number beyond the range of reals is refused: its certainty would be shown
// and saved as a text that nothing reads back.
std::optional<double> answer_certainty(KnowledgeBase& kb, Console& console,
                                       const std::string& answer,
                                       const std::function<void()>& write_why_chain) {
  if (!is_name_text(answer)) {
    restore_why_chain(kb);
    const auto value = number_value(answer);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
  }
  if (answer == "y") {
    restore_why_chain(kb);
    return 1.0;
  }
  if (answer == "n") {
    restore_why_chain(kb);
    return -1.0;
  }
  if (answer == "w") {
    if (write_why_chain) write_why_chain();
    why_step(kb, console);
  }
  return std::nullopt;
}

// The question and the prepared answer, written as if typed, else a line
// read. A console that keeps prepared answers shows nobody a question that
// it answers, so it is asked for its answer first and the question is
// written only when it has none: a batch consultation answers many
// thousands of questions that way.
std::optional<std::string> answer_line(Console& console, ConditionAnswers* keeper, Text condition,
                                       const std::function<void()>& write_why_chain) {
  if (!keeper) {
    show_question(console, keeper, condition);
    return read_answer(console, condition, write_why_chain);
  }
  if (std::optional<std::string> prepared = keeper->prepared_condition_answer(condition)) {
    console.write_text(*prepared);
    return prepared;
  }
  show_question(console, keeper, condition);
  return answer_or_read_line(console, std::nullopt, write_why_chain);
}

void show_why_or_continue(Console& console) {
  console.new_line();
  console.new_line();
  console.write_text("To see the reason for these questions, ");
  console.write_text("or for this processing.");
  console.new_line();
  console.write_text("type w(why).  Otherwise type c(continue).");
  console.new_line();
}

}  // namespace

double ask_condition(KnowledgeBase& kb, Console& console, Text condition,
                     const std::function<void()>& write_why_chain) {
  return ask_condition(kb, console, dynamic_cast<ConditionAnswers*>(&console), condition,
                       write_why_chain);
}

double ask_condition(KnowledgeBase& kb, Console& console, ConditionAnswers* keeper, Text condition,
                     const std::function<void()>& write_why_chain) {
  for (;;) {
    const auto answer = answer_line(console, keeper, condition, write_why_chain);
    if (!answer) continue;
    const auto certainty = answer_certainty(kb, console, *answer, write_why_chain);
    if (!certainty) continue;
    if (keeper)
      keeper->record_condition_answer(condition, *answer);
    else
      console.record_answer(condition, *answer);
    kb.evidence.add_front(Evidence{condition, *certainty});
    return *certainty;
  }
}

void why_or_continue(KnowledgeBase& kb, Console& console) {
  if (!console.pauses_for_why()) return restore_why_chain(kb);
  for (;;) {
    show_why_or_continue(console);
    const auto answer = console.read_line();
    if (!answer) continue;
    if (*answer == "c") {
      restore_why_chain(kb);
      return;
    }
    if (*answer == "w") why_step(kb, console);
  }
}

}  // namespace voq
