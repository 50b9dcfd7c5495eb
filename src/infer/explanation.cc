// The explanation tree and the reasons it gives for what produced nothing.
#include "infer/explanation.h"

#include <utility>

#include "kb/implication_kinds.h"
#include "kb/vocabulary.h"
#include "text/number_text.h"

namespace voq {
namespace {

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// What a side fault means, with the token where it was found.
std::string fault_text(SideFault fault, const std::string& token) {
  // No default label: each fault returns its own text, and none leaves the switch for the empty
  // string at the end.
  switch (fault) {
    case SideFault::none:
      break;
    case SideFault::no_value:
      return "the variable " + token + " has no value";
    case SideFault::division_by_zero:
      return "division by zero at " + quoted(token);
    case SideFault::not_finite:
      return "the value at " + quoted(token) + " is beyond the range of numbers";
    case SideFault::missing_operand:
      return "syntax fault at " + quoted(token) + ": an operand is missing";
    case SideFault::not_an_operator:
      if (token == "(" || token == ")")
        return "syntax fault at " + quoted(token) + ": a parenthesis without its partner";
      return "syntax fault at " + quoted(token) + ": not an operator";
    case SideFault::left_over:
      return "syntax fault at " + quoted(token);
    case SideFault::empty:
      return "the side is empty";
  }
  return {};
}

// The premise whose evaluation gave no certainty, counted from 1.
std::optional<std::size_t> premise_without_certainty(const ApplicationExplanation& application) {
  // Finds the first gap. The evaluator ends an application at the first premise without certainty,
  // so in a tree it built the premise found is also the last one recorded.
  for (std::size_t index = 0; index < application.premises.size(); ++index)
    if (!application.premises[index].certainty) return index + 1;
  return std::nullopt;
}

}  // namespace

// Empty also for a side that was never evaluated, so an empty result alone does not prove that the
// side has a value.
std::optional<std::string> side_fault_text(const SideTrace& side) {
  if (!side.evaluated || side.outcome.value) return std::nullopt;
  return fault_text(side.outcome.fault, side.outcome.token);
}

// The tests follow the order in which an application proceeds: premises, then formula, then
// contribution. A failed premise or formula leaves steps empty, so both must be ruled out before
// the last two reasons can hold.
std::optional<std::string> why_no_contribution(const ApplicationExplanation& application) {
  if (application.steps && application.steps->contribution) return std::nullopt;
  if (const auto premise = premise_without_certainty(application)) {
    const NodeExplanation& node = application.premises[*premise - 1];
    return "premise " + std::to_string(*premise) + " " + quoted(node.text) + " has no certainty";
  }
  if (application.formula && !application.formula->value) {
    const FormulaTrace& formula = *application.formula;
    // The left side is blamed whenever it has no value, even if the right side has none either.
    const SideTrace& side = formula.left.outcome.value ? formula.right : formula.left;
    return std::string("the formula fails: ") +
           (&side == &formula.left ? "left side, " : "right side, ") +
           side_fault_text(side).value_or("no value");
  }
  // A rule with one premise has one meaningful polarity, so the second is quoted only for the
  // other kinds.
  if (application.steps && application.steps->fault == ContributionSteps::Fault::polarity)
    return "a polarity is not one of pos and neg (polarity " + application.rule->polarity1 +
           (implication_kind(application.rule->kind)->premises == 1
                ? ""
                : ", " + application.rule->polarity2) +
           ")";
  return "the reversibility " + quoted(application.rule->reversibility) + " is not r or n";
}

// Applies only where a contribution exists, so it never answers together with why_no_contribution.
std::optional<std::string> why_dropped(const ApplicationExplanation& application) {
  const auto& steps = application.steps;
  if (!steps || !steps->contribution || steps->factor != 0.0) return std::nullopt;
  return "the rule is not reversible and the value " + number_text(steps->tested) +
         " is negative, so the evidence gives 0";
}

// A left-out node is passed over because its applications were not recorded: its empty list would
// wrongly read as no implication concluding it. Both reasons can deny a terminal node, since such
// a node contributes its answer and so has a certainty.
std::optional<std::string> why_no_certainty(const NodeExplanation& node) {
  if (node.certainty || node.left_out) return std::nullopt;
  if (node.applications.empty()) return "no implication concludes it and it is not a terminal node";
  return "none of its implications produced a contribution and it is not a terminal node";
}

void ExplanationBuilder::node_started(std::string_view node) {
  if (ignored_ > 0) {
    ++ignored_;
    return;
  }
  open_.emplace_back().text = std::string(node);
  // With explained_depth at 100, the 99 outermost nodes are explained in full; the 100th keeps
  // only its text and certainty, and nothing beneath it is stored.
  if (open_.size() < explained_depth) return;
  open_.back().left_out = true;
  ignored_ = 1;
}

void ExplanationBuilder::application_started(const VoqRecord& rule) {
  if (ignored_ > 0) return;
  // A reference into the map: a rule seen for the first time gets a null entry, which the next
  // line fills with the address of the copy.
  const VoqRecord*& kept = kept_[&rule];
  if (!kept) kept = &result_.rules.emplace_back(rule);
  open_.back().applications.emplace_back().rule = kept;
}

void ExplanationBuilder::formula_evaluated(const FormulaTrace& trace) {
  if (ignored_ > 0) return;
  // The trace is copied because the evaluator's own ends with the call; copies of the explanation
  // then share this one.
  open_.back().applications.back().formula = std::make_shared<const FormulaTrace>(trace);
}

void ExplanationBuilder::application_finished(const ContributionSteps* steps) {
  if (ignored_ > 0) return;
  // Null leaves steps empty, which why_no_contribution takes as no contribution computed.
  if (steps) open_.back().applications.back().steps = *steps;
}

void ExplanationBuilder::terminal_answer(double answer, bool asked) {
  if (ignored_ > 0) return;
  open_.back().answer = NodeExplanation::Answer{answer, asked};
}

void ExplanationBuilder::combined(double so_far, double next, double result) {
  if (ignored_ > 0) return;
  open_.back().combination.push_back({so_far, next, result});
}

// A finished evaluation is a premise of the application its parent is in,
// or, with no parent, one of the explanations.
void ExplanationBuilder::node_finished(std::optional<double> certainty) {
  // For a left-out node with one premise the count runs 1, 2, back to 1 here, and then 0 below,
  // where the left-out node is stored like any other.
  if (ignored_ > 1) {
    --ignored_;
    return;
  }
  ignored_ = 0;  // the left-out node itself ends here
  NodeExplanation node = std::move(open_.back());
  open_.pop_back();
  node.certainty = certainty;
  if (open_.empty())
    result_.hypotheses.push_back(std::move(node));
  else
    open_.back().applications.back().premises.push_back(std::move(node));
}

}  // namespace voq
