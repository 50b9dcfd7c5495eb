// The consultation run and its result summary.
#include "infer/consultation.h"

#include <string>
#include <vector>

#include "dialogue/how_explanation.h"
#include "infer/consultation_stopped.h"
#include "infer/goal_evaluation.h"
#include "infer/implication_network.h"
#include "text/number_text.h"

namespace voq {
namespace {

struct WindowPlace {
  int number, top, left, height, width;
  const char* title;
};

// Both windows are made anew at every run; a window of the same number
// replaces the one left by the previous run.
constexpr WindowPlace consultation_window{10, 2, 5, 19, 65, "RUNNING EXPERT SYSTEM"};
constexpr WindowPlace result_window{11, 4, 9, 19, 65, "RESULT SUMMARY"};

void open_window(Console& console, const WindowPlace& place) {
  console.make_window(place.number, normal_attribute, normal_attribute, place.title, place.top,
                      place.left, place.height, place.width);
}

void show_result(Console& console, const Danswer& result) {
  console.clear_window();
  console.write_text("For this hypothesis: ");
  console.new_line();
  console.write_text("    ");
  console.write_text(result.hypothesis);
  console.new_line();
  console.write_text("The certainty is:  ");
  write_real(console, result.certainty);
  console.new_line();
  console.new_line();
}

// Writes the text in lines that break between words where the window is too
// narrow for it; a word longer than a line is left to the window's own wrap.
void write_breaking_between_words(Console& console, std::string_view text) {
  const std::size_t width = static_cast<std::size_t>(console.window_columns());
  std::size_t column = 0;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    if (column > 0 && column + 1 + word.size() > width) {
      console.new_line();
      column = 0;
    } else if (column > 0) {
      console.write_text(" ");
      ++column;
    }
    console.write_text(word);
    column += word.size();
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  }
}

void show_stop(Console& console, std::string_view message) {
  console.clear_window();
  write_breaking_between_words(console, message);
  hit_any_key(console);
}

}  // namespace

void run_consultation(KnowledgeBase& kb, Console& console) {
  open_window(console, consultation_window);
  if (const auto stop = evaluate_hypotheses_or_stop(kb, console)) {
    show_stop(console, *stop);
    return;
  }
  open_window(console, result_window);
  show_result_summary(kb, console);
}

namespace {

// What the evaluation of a hypothesis will read first is fetched ahead a
// stage at a time: where its node is found eight places ahead, then the
// node's data and on, two hypotheses apart, from six places ahead; its
// questions' prepared answers one place ahead. The waits for memory then
// overlap the evaluation of the hypotheses before: the hypotheses of a large
// rule set lead all over its network, and their questions all over the
// prepared answers.
class HypothesesAhead {
 public:
  explicit HypothesesAhead(const KnowledgeBase& kb) {
    hypotheses_.reserve(kb.hypothesis_node.size());
    for (const HypothesisNode& fact : kb.hypothesis_node.each()) hypotheses_.push_back(fact.text);
  }
  // The hypotheses in table order: the run does not change them.
  const std::vector<Text>& hypotheses() const { return hypotheses_; }
  // Before the evaluation of the hypothesis of that place in the table.
  void fetch(const ImplicationNetwork& network, NodeEvaluator& evaluator, std::size_t place) const {
    if (place + 8 < hypotheses_.size()) network.prefetch_node_of(hypotheses_[place + 8]);
    for (int stage = 0; stage < 3; ++stage)
      if (const std::size_t ahead = place + 6 - 2 * stage; ahead < hypotheses_.size())
        network.prefetch(network.known_node_of(hypotheses_[ahead]), stage);
    if (place + 1 < hypotheses_.size()) evaluator.expect_questions(hypotheses_[place + 1]);
  }

 private:
  std::vector<Text> hypotheses_;
};

}  // namespace

// One network for the whole run: the rule set does not change during it.
void evaluate_hypotheses(KnowledgeBase& kb, Console& console, EvaluationObserver* observer) {
  ImplicationNetwork network(kb);
  evaluate_hypotheses(kb, console, network, observer);
}

void evaluate_hypotheses(KnowledgeBase& kb, Console& console, ImplicationNetwork& network,
                         EvaluationObserver* observer) {
  NodeEvaluator evaluator(kb, console, network, observer);
  const HypothesesAhead ahead(kb);
  for (std::size_t place = 0; place < ahead.hypotheses().size(); ++place) {
    const Text hypothesis = ahead.hypotheses()[place];
    ahead.fetch(network, evaluator, place);
    if (const auto certainty = evaluator.evaluate(hypothesis))
      kb.danswer.add_end(Danswer{hypothesis, *certainty});
  }
}

std::optional<std::string> evaluate_hypotheses_or_stop(KnowledgeBase& kb, Console& console,
                                                       EvaluationObserver* observer) {
  ImplicationNetwork network(kb);
  return evaluate_hypotheses_or_stop(kb, console, network, observer);
}

std::optional<std::string> evaluate_hypotheses_or_stop(KnowledgeBase& kb, Console& console,
                                                       ImplicationNetwork& network,
                                                       EvaluationObserver* observer) {
  try {
    evaluate_hypotheses(kb, console, network, observer);
    return std::nullopt;
  } catch (const ConsultationStopped& stop) {
    // The run stops where the fault was found: the records of the
    // implications that were being tried are dropped, so the why chain is
    // empty again.
    kb.dbvoq.remove_all();
    kb.tdbvoq.remove_all();
    kb.adjustflag.remove_all();
    return stop.what();
  }
}

void show_result_summary(KnowledgeBase& kb, Console& console) {
  for (const Danswer& fact : kb.danswer.each()) {
    const Danswer result = fact;
    show_result(console, result);
    // A failing how dialogue (the text is no longer a hypothesis) only moves
    // on to the next result.
    how_dialogue(kb, console, result.hypothesis);
  }
}

}  // namespace voq
