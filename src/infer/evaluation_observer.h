// What the goal evaluator tells an observer while it works, so that a tool
// can show how each certainty came about with the numbers the evaluator
// used. The evaluator calls an observer only when it is given one.
#pragma once
#include <optional>
#include <string_view>

#include "infer/certainty.h"
#include "kb/knowledge_base.h"
#include "relnevl1/relational_expression.h"

namespace voq {

// The events of one node's evaluation come in this order:
//   node_started
//   for each implication applied, in the evaluator's order:
//     application_started, the evaluations of its premises (nested events,
//     premise 1 first; the second is not evaluated when the first has no
//     certainty), formula_evaluated for a formula implication, then
//     application_finished
//   terminal_answer when the node is a terminal node
//   one combined per combination step
//   node_finished
class EvaluationObserver {
 public:
  virtual ~EvaluationObserver() = default;
  virtual void node_started(std::string_view node) = 0;
  // The rule record as it goes on the why chain and into infer_summary.
  virtual void application_started(const VoqRecord& rule) = 0;
  virtual void formula_evaluated(const FormulaTrace& trace) = 0;
  // The values the contribution was computed from; null when none was
  // computed because a premise had no certainty or the formula failed.
  virtual void application_finished(const ContributionSteps* steps) = 0;
  // The answer the node contributes; asked is false when it was known before.
  virtual void terminal_answer(double answer, bool asked) = 0;
  virtual void combined(double so_far, double next, double result) = 0;
  // Empty when the node produced no contribution.
  virtual void node_finished(std::optional<double> certainty) = 0;
};

}  // namespace voq
