// The one way a consultation ends early: a rule set that cannot be evaluated
// (a conclusion that needs itself) or certainties that cannot be combined.
// Thrown where the fault is found (infer/certainty.h, infer/goal_evaluation.h)
// and caught by evaluate_hypotheses_or_stop, which empties the why chain and
// returns the message (run_consultation shows it and goes back to the menu,
// the rule set untouched), and by the rule tools' evaluation of one node,
// which then has no certainty.
#pragma once
#include <stdexcept>
#include <string>

namespace voq {

class ConsultationStopped : public std::runtime_error {
 public:
  explicit ConsultationStopped(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace voq
