// How each certainty of a consultation came about: the tree of implication
// applications under each hypothesis, down to the answers, built from what
// the goal evaluator tells its observer, so that every number in it is one
// the evaluator computed.
#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "infer/certainty.h"
#include "infer/evaluation_observer.h"
#include "kb/knowledge_base.h"
#include "relnevl1/relational_expression.h"

namespace voq {

struct ApplicationExplanation;

// One evaluation of a node: its implications in the order applied, the
// answer when it is a terminal node, and the combination of what they gave.
// Nodes nest at most explained_depth deep, which bounds every recursion over
// them, copies included.
struct NodeExplanation {  // NOLINT(misc-no-recursion): bounded by explained_depth
  struct Answer {
    double certainty = 0.0;
    bool asked = false;  // false: known from an earlier question
  };
  struct Step {
    double so_far = 0.0, next = 0.0, result = 0.0;
  };
  std::string text;
  // The node stands deeper than explained_depth: its certainty is given, how
  // it came about is left out.
  bool left_out = false;
  std::vector<ApplicationExplanation> applications;
  std::optional<Answer> answer;
  std::vector<Step> combination;
  std::optional<double> certainty;
};

// One application of an implication: the evaluations of its premises, the
// formula's evaluation for a formula implication, and the values its
// contribution was computed from (empty when none was computed).
struct ApplicationExplanation {     // NOLINT(misc-no-recursion): bounded by explained_depth
  const VoqRecord* rule = nullptr;  // as it went on the why chain
  std::vector<NodeExplanation> premises;
  std::shared_ptr<const FormulaTrace> formula;
  std::optional<ContributionSteps> steps;
};

// The explanations of one consultation, and the rule records they point to.
struct ConsultationExplanation {
  std::deque<VoqRecord> rules;  // a deque: its records stay where they are, also after a move
  std::vector<NodeExplanation> hypotheses;
};

// Why the application produced no contribution; empty when it produced one.
std::optional<std::string> why_no_contribution(const ApplicationExplanation& application);
// Why a contribution of 0 was all the application gave, when the rule is
// not reversible and the evidence negative; empty otherwise.
std::optional<std::string> why_dropped(const ApplicationExplanation& application);
// Why the node has no certainty; empty when it has one.
std::optional<std::string> why_no_certainty(const NodeExplanation& node);
// What went wrong in an evaluated side of a formula; empty when it has a value.
std::optional<std::string> side_fault_text(const SideTrace& side);

// How many nodes deep an explanation goes, the hypothesis counting as one.
// The evaluator chains as deep as memory allows; an explanation that deep
// could be neither read nor written in lines indented by depth.
inline constexpr std::size_t explained_depth = 100;

// Collects the explanation of every node evaluation that no other encloses,
// in the order evaluated: for a consultation, one per hypothesis, down to
// explained_depth. Each rule record is kept once, however often it is
// applied. One builder serves one consultation: it tells rules apart by the
// address the evaluator gives.
class ExplanationBuilder : public EvaluationObserver {
 public:
  const std::vector<NodeExplanation>& explanations() const { return result_.hypotheses; }
  // What was collected; the builder is empty afterwards.
  ConsultationExplanation take() { return std::move(result_); }

  void node_started(std::string_view node) override;
  void application_started(const VoqRecord& rule) override;
  void formula_evaluated(const FormulaTrace& trace) override;
  void application_finished(const ContributionSteps* steps) override;
  void terminal_answer(double answer, bool asked) override;
  void combined(double so_far, double next, double result) override;
  void node_finished(std::optional<double> certainty) override;

 private:
  std::vector<NodeExplanation> open_;  // the evaluations in progress, innermost last
  // While above 0, the events belong to a left-out node's evaluation: the
  // depth of nodes within it, itself counting as 1.
  std::size_t ignored_ = 0;
  ConsultationExplanation result_;
  std::unordered_map<const VoqRecord*, const VoqRecord*> kept_;  // the evaluator's to result_'s
};

}  // namespace voq
