// The explanation tree written as indented lines.
#include "shell/explanation_text.h"

#include <algorithm>

#include "kb/implication_kinds.h"
#include "kb/vocabulary.h"
#include "text/number_text.h"

namespace voq {
namespace {

// Columns added for each level: an application stands one step inside its node, and its premises
// one step inside the application.
constexpr int indentation_step = 2;

// Quotation marks inside the text are not escaped: the result is for people to read, not to be
// parsed back.
std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Writes into a string that the caller owns, which must outlive this object. One object is passed
// down the whole recursion, so the lines land in a single buffer in the order they are added.
class Lines {
 public:
  explicit Lines(std::string& text) : text_(text) {}
  void add(int indentation, std::string_view line) {
    // The indentation must not be negative: the cast would turn it into an enormous count of
    // spaces.
    text_.append(static_cast<std::size_t>(indentation), ' ');
    text_ += line;
    text_ += '\n';
  }

 private:
  std::string& text_;
};

// The row of an applied rule; the evaluator applies only rules of a known kind.
const ImplicationKind& kind_of(const VoqRecord& rule) {
  return *implication_kind(rule.kind);
}

std::string reversibility_name(std::string_view reversibility) {
  if (reversibility == reversible) return "reversible";
  if (reversibility == not_reversible) return "not reversible";
  // A value that is neither of the two known ones is shown as it stands, so an odd rule record
  // remains visible in the explanation.
  return "reversibility " + quoted(reversibility);
}

// A premise as IF shows it: NOT for "neg", any unknown polarity named.
std::string premise_text(std::string_view polarity, std::string_view premise) {
  if (polarity == negative) return "NOT " + quoted(premise);
  // The dummy polarity reads like the positive one, without any mark.
  if (polarity == positive || polarity == dummy) return quoted(premise);
  return "(polarity " + quoted(polarity) + ") " + quoted(premise);
}

// "simple implication, reversible, certainty 0.8: IF "a" THEN "b"".
std::string rule_line(const VoqRecord& rule) {
  const ImplicationKind& kind = kind_of(rule);
  std::string condition = premise_text(rule.polarity1, rule.premise1);
  // The junction is joined without added spaces, so it has to bring its own. For a kind with one
  // premise the second polarity and premise are ignored.
  if (kind.premises == 2)
    condition += std::string(kind.junction) + premise_text(rule.polarity2, rule.premise2);
  // premise_text ends with the quoted premise, so counting back its length finds where it starts.
  // For NOT "a>b" that is 9 - 5 = 4, giving NOT formula "a>b". This holds only while a formula
  // kind has a single premise; with a second one appended, the count would start from the wrong
  // end.
  if (kind.contribution == Contribution::formula)
    condition.insert(condition.size() - quoted(rule.premise1).size(), "formula ");
  return std::string(kind.name) + ", " + reversibility_name(rule.reversibility) + ", certainty " +
         number_text(rule.certainty) + ": IF " + condition + " THEN " + quoted(rule.conclusion);
}

std::string node_line(const NodeExplanation& node) {
  return quoted(node.text) + ": " +
         (node.certainty ? number_text(*node.certainty) : std::string("no certainty"));
}

// "left side temp*2 (temp = 5) = 10", or the side's fault after the values
// it used.
std::string side_line(std::string_view name, const SideTrace& side) {
  std::string line = std::string(name) + " side " + side.text;
  // Only an empty side without a value takes this short form; an empty text that did get a value
  // is shown like any other side.
  if (side.text.empty() && !side.outcome.value)
    return std::string(name) + " side empty, so without a value";
  // A variable keeps its first value, so a later use of it says nothing new.
  std::vector<std::string_view> named;
  // For temp*temp with temp = 5 the uses list temp twice, but the line reads "left side temp*temp
  // (temp = 5) = 25". The views in named point into side.variables, which outlives them.
  std::string variables;
  for (const VariableUse& use : side.variables) {
    if (std::find(named.begin(), named.end(), use.name) != named.end()) continue;
    named.push_back(use.name);
    variables += (variables.empty() ? "" : ", ") + use.name + " = " + number_text(use.value);
  }
  if (!variables.empty()) line += " (" + variables + ")";
  // The fault has to be tested before the last line, which dereferences the value and relies on a
  // side without a fault having one.
  if (const auto fault = side_fault_text(side)) return line + ": fails, " + *fault;
  return line + " = " + number_text(*side.outcome.value);
}

void add_formula(Lines& lines, int indentation, const FormulaTrace& formula) {
  lines.add(indentation, side_line("left", formula.left));
  if (formula.right.evaluated) lines.add(indentation, side_line("right", formula.right));
  // Without a value there is no comparison to show, and the side lines above have already told
  // what each side came to. Past this point both sides are taken to have values and are
  // dereferenced unchecked.
  if (!formula.value) return;
  const std::string relation = number_text(*formula.left.outcome.value) + " " +
                               formula.relational_operator + " " +
                               number_text(*formula.right.outcome.value);
  // An unknown operator is reported apart from a relation that fails: both give -1, but only here
  // is the operator itself the cause.
  if (!is_relational_operator(formula.relational_operator))
    lines.add(indentation, relation + ": " + quoted(formula.relational_operator) +
                               " is no relational operator, so it never holds: -1");
  else
    lines.add(indentation, relation + (*formula.value > 0 ? " holds: 1" : " does not hold: -1"));
}

std::string factor_text(const ContributionSteps& steps) {
  return "reversibility factor " + number_text(steps.factor) + " for " + number_text(steps.tested);
}

// The values a contribution came from, one line, and the computation that
// made it, another, in the form the kind computes it.
struct ContributionLines {
  std::string values, computation;
};

// The brackets show the order of multiplication for this kind, sign and rule certainty first. With
// sign 1, certainty 0.8, tested value 0.5 and factor 1 the computation reads "((1 x 0.8) x 0.5) x
// 1".
ContributionLines simple_lines(const ApplicationExplanation& application) {
  const ContributionSteps& steps = *application.steps;
  const std::string sign = number_text(steps.signs[0]);
  return {"sign " + sign + ", " + factor_text(steps),
          "((" + sign + " x " + number_text(application.rule->certainty) + ") x " +
              number_text(steps.tested) + ") x " + number_text(steps.factor)};
}

// Formula, AND and OR: the tested value times the rule certainty times the factor.
std::string tested_computation(const ApplicationExplanation& application) {
  const ContributionSteps& steps = *application.steps;
  return "(" + number_text(steps.tested) + " x " + number_text(application.rule->certainty) +
         ") x " + number_text(steps.factor);
}

ContributionLines formula_lines(const ApplicationExplanation& application) {
  const ContributionSteps& steps = *application.steps;
  return {"sign " + number_text(steps.signs[0]) + ", signed value " + number_text(steps.tested) +
              ", " + factor_text(steps),
          tested_computation(application)};
}

ContributionLines two_premise_lines(const ApplicationExplanation& application) {
  const ContributionSteps& steps = *application.steps;
  std::string values = "signed premises ";
  // Needs two entries in premises. A premise without a certainty is printed as 0. With signs 1 and
  // -1 and certainties 0.6 and 0.4 the text becomes "signed premises 1 x 0.6 = 0.6 and -1 x 0.4 =
  // -0.4, ".
  for (int premise = 0; premise < 2; ++premise)
    values += number_text(steps.signs[premise]) + " x " +
              number_text(application.premises[premise].certainty.value_or(0)) + " = " +
              number_text(steps.signed_premises[premise]) + (premise == 0 ? " and " : ", ");
  // With the signed premises 0.6 and -0.4, a kind that needs both premises goes on with "the
  // smaller -0.4", the other with "the larger 0.6".
  values += kind_of(*application.rule).contribution == Contribution::both_premises ? "the smaller "
                                                                                   : "the larger ";
  return {values + number_text(steps.tested) + ", " + factor_text(steps),
          tested_computation(application)};
}

// Any kind that is neither single_premise nor formula is treated as having two premises, so a new
// Contribution value needs a branch of its own here. The result printed is the one stored in the
// steps; nothing is multiplied again, so the formula shown must be kept in line with the
// evaluator.
void add_contribution(Lines& lines, int indentation, const ApplicationExplanation& application) {
  const Contribution kind = kind_of(*application.rule).contribution;
  const ContributionLines contribution =
      kind == Contribution::single_premise ? simple_lines(application)
      : kind == Contribution::formula      ? formula_lines(application)
                                           : two_premise_lines(application);
  lines.add(indentation, contribution.values);
  lines.add(indentation, "contribution " + contribution.computation + " = " +
                             number_text(*application.steps->contribution));
  if (const auto dropped = why_dropped(application)) lines.add(indentation, "dropped: " + *dropped);
}

void add_node(Lines& lines, int indentation, const NodeExplanation& node);

// The recursion goes as deep as the tree, at most explained_depth nodes.
void add_application(  // NOLINT(misc-no-recursion)
    Lines& lines, int indentation, const ApplicationExplanation& application) {
  lines.add(indentation, rule_line(*application.rule));
  const int inner = indentation + indentation_step;
  for (const NodeExplanation& premise : application.premises) add_node(lines, inner, premise);
  if (application.formula) add_formula(lines, inner, *application.formula);
  // This test guards add_contribution, which dereferences the steps and their contribution without
  // checking them.
  if (const auto reason = why_no_contribution(application))
    lines.add(inner, "produces nothing: " + *reason);
  else
    add_contribution(lines, inner, application);
}

// Calls add_application, which calls back here for each premise, so the tree is written depth
// first. The certainty comes first and its origin below it: applications, the answer, the
// combination steps and last the reason for having none.
void add_node(Lines& lines, int indentation,  // NOLINT(misc-no-recursion)
              const NodeExplanation& node) {
  lines.add(indentation, node_line(node));
  const int inner = indentation + indentation_step;
  if (node.left_out)
    lines.add(inner, "how: left out, deeper than " + std::to_string(explained_depth) + " levels");
  for (const ApplicationExplanation& application : node.applications)
    add_application(lines, inner, application);
  // An answer that was not asked for at this point is marked, so the reader does not look for a
  // second question in the dialogue.
  if (node.answer)
    lines.add(inner, "answer " + number_text(node.answer->certainty) +
                         (node.answer->asked ? "" : " (given before)"));
  // Each line shows the value so far, the value joined to it and the outcome, in the order the
  // steps were stored.
  for (const NodeExplanation::Step& step : node.combination)
    lines.add(inner, "combined " + number_text(step.so_far) + " with " + number_text(step.next) +
                         ": " + number_text(step.result));
  if (const auto reason = why_no_certainty(node)) lines.add(inner, "why not: " + *reason);
}

}  // namespace

// The returned text ends with a line feed, since each line is closed as it is added.
std::string node_explanation_text(const NodeExplanation& node, int indentation) {
  std::string text;
  Lines lines(text);
  add_node(lines, indentation, node);
  return text;
}

}  // namespace voq
