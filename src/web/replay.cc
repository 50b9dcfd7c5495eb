// The replay: a batch console whose input is empty, so that the run ends at
// the first question that the prepared answers leave open.
#include "web/replay.h"

#include "dialogue/how_explanation.h"
#include "dialogue/why_chain.h"
#include "text/number_text.h"
#include "web/screen_capture.h"

namespace voq {
namespace {

// The question a subject names: the answers format writes a formula
// variable as "$" and its name, and a condition text as it stands.
bool is_formula_variable(const KnowledgeBase& kb, std::string_view subject) {
  return subject.starts_with('$') && !kb.is_terminal_node(subject);
}

// Walks the why chain from the question outward, as "w" typed there again
// and again would. The walk changes only the chain's working copy, which
// the next consultation empties.
std::vector<std::string> why_walk(KnowledgeBase& kb, int levels) {
  ScreenCapture capture;
  std::vector<std::string> explanations;
  while (static_cast<int>(explanations.size()) <= levels && why_step(kb, capture))
    explanations.push_back(capture.pauses().back());
  return explanations;
}

// Nothing can be typed, and the dialogue that the batch console would show
// for a typed answer is dropped.
class ReplayConsole : private detail::CaptureStreams, public BatchConsole {
 public:
  ReplayConsole(KnowledgeBase& kb, const AnswersFile& answers, int why_levels, Replay& replay)
      : BatchConsole(answers, nothing_typed, dropped),
        kb_(kb),
        why_levels_(why_levels),
        replay_(replay) {}

  void clear_window() override { screen_.clear(); }
  // The batch console sees the text too: its prompt marks a formula variable.
  void write_text(std::string_view text) override {
    screen_ += text;
    BatchConsole::write_text(text);
  }
  void new_line() override { screen_ += '\n'; }

  std::optional<std::string> prepared_answer(std::string_view subject) override {
    replay_.subjects_asked.emplace(subject);
    return BatchConsole::prepared_answer(subject);
  }
  // A condition's question comes here as any other.
  void write_condition(Text condition) override { write_text(condition); }
  std::optional<std::string> prepared_condition_answer(Text condition) override {
    replay_.subjects_asked.emplace(condition);
    return BatchConsole::prepared_condition_answer(condition);
  }
  void record_condition_answer(Text condition, std::string_view answer) override {
    record_answer(condition, answer);
  }

  void record_answer(std::string_view subject, std::string_view answer) override {
    BatchConsole::record_answer(subject, answer);
    if (is_formula_variable(kb_, subject)) return;
    const auto value = number_value(answer);
    if (value && (*value < -1.0 || *value > 1.0))
      replay_.beyond_range.emplace_back(subject, answer);
  }

  // Only a question without a prepared answer reads a line: the question of
  // the page. The empty input then ends the run there.
  std::optional<std::string> read_line() override {
    ReplayedQuestion& question = replay_.question;
    question.subject = last_subject();
    question.formula_variable = is_formula_variable(kb_, question.subject);
    question.screen = without_blank_lines_around(screen_);
    question.why = why_walk(kb_, why_levels_);
    return BatchConsole::read_line();
  }

 private:
  KnowledgeBase& kb_;
  int why_levels_;
  Replay& replay_;
  std::string screen_;
};

}  // namespace

Replay replay(KnowledgeBase& kb, const AnswersFile& answers, int why_levels,
              EvaluationObserver* observer) {
  Replay result;
  ReplayConsole console(kb, answers, why_levels, result);
  result.end = consult_prepared(kb, console, observer);
  result.answers_used = console.answers_used();
  return result;
}

std::string how_text(KnowledgeBase& kb, std::string_view conclusion) {
  ScreenCapture capture;
  explain_how(kb, capture, "h " + std::string(conclusion));
  return without_blank_lines_around(capture.screen());
}

}  // namespace voq
