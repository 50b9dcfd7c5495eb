// Each kind of finding is one function over the model; check_rule_model runs
// them all and orders what they find by line.
#include "tools/rule_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "kb/vocabulary.h"
#include "relnevl1/tokenizer.h"
#include "text/number_text.h"
#include "tools/formula_check.h"
#include "tools/rule_network.h"

namespace voq {
namespace {

// Collects the mistakes of a rule model in one list of findings. The checks share a Checker: they
// read the model and the network built from it, and append errors and warnings without looking at
// what others found. Premises are compared with what the network defines, formulas go through
// FormulaChecker, and cycles are searched last by a walk along premise links. The sort by line is
// stable, so the order in which check_rule_model calls the checks decides how findings on one line
// are listed.
struct Checker {
  explicit Checker(const RuleModel& rules) : model(rules), network(rules) {}

  // Held by reference, so the model must outlive the Checker; CycleSearch also keeps pointers to
  // its implications.
  const RuleModel& model;
  RuleNetwork network;
  std::vector<Finding> findings;

  void error(std::size_t line, std::string message) {
    findings.push_back({line, true, std::move(message)});
  }
  void warning(std::size_t line, std::string message) {
    findings.push_back({line, false, std::move(message)});
  }
};

// Compares exactly: a polarity in another letter case or with a blank around it is not accepted.
bool is_polarity(std::string_view text) {
  return text == positive || text == negative;
}

// Letter case, blanks and punctuation dropped: texts with the same key are
// near twins. Letters above 127 count as letters.
std::string twin_key(std::string_view text) {
  // "Total Cost-2" gives totalcost2. A text of blanks and punctuation alone gives an empty key,
  // which the callers must leave out, or such texts would all be twins of one another.
  std::string key;
  for (const char character : lower_case_copy(text)) {
    // Where char is signed, letters above 127 are negative and would fail the test for 128 and up
    // without this cast.
    const auto byte = static_cast<unsigned char>(character);
    if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte >= 128)
      key += character;
  }
  return key;
}

// The texts that a premise may have meant: terminal nodes and conclusions,
// by twin key, each with the first line it stands on.
std::map<std::string, std::pair<std::string, std::size_t>> defined_twins(const RuleModel& model) {
  std::map<std::string, std::pair<std::string, std::size_t>> twins;
  auto add = [&twins](const std::string& text, std::size_t line) {
    const std::string key = twin_key(text);
    // try_emplace keeps the first text of a key. Terminal nodes are added before conclusions, so a
    // terminal node is the one suggested when both share a key.
    if (!key.empty()) twins.try_emplace(key, text, line);
  };
  for (const NodeLine& node : model.terminals) add(node.text, node.line);
  for (const Implication& implication : model.implications)
    if (is_applied(implication)) add(implication.conclusion, implication.line);
  return twins;
}

// Whether the two keys differ by one character put in, left out or changed.
bool one_edit_apart(std::string_view a, std::string_view b) {
  // With the shorter key in a, only two cases remain: one character changed at equal length, or
  // one character more in b.
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t front = 0;
  while (front < a.size() && a[front] == b[front]) ++front;
  // Skips the differing character and compares the rest. "cast" and "cost" part at 1, and "st"
  // equals "st"; for "cost" and "costs" front is 4, nothing is skipped in a, and both rests are
  // empty. The keys must not be equal, as front + 1 would then lie past the end of b and substr
  // would throw; meant_text returns on an exact match before it comes here.
  const std::size_t skip_a = a.size() == b.size() ? 1 : 0;
  return a.substr(std::min(front + skip_a, a.size())) == b.substr(front + 1);
}

// The text a premise key most likely meant: its near twin, else a text one
// typing slip away (a missing plural s, say); short keys are left alone, as
// too many texts lie one slip apart.
const std::pair<std::string, std::size_t>* meant_text(
    const std::map<std::string, std::pair<std::string, std::size_t>>& twins,
    const std::string& key) {
  if (key.empty()) return nullptr;
  // The result points into twins, so it is valid only as long as that map lives.
  if (auto twin = twins.find(key); twin != twins.end()) return &twin->second;
  if (key.size() < 4) return nullptr;
  // Takes the first match in key order; with several texts one slip away the others are not
  // mentioned.
  for (const auto& [other, text] : twins)
    if (one_edit_apart(key, other)) return &text;
  return nullptr;
}

// A stopped load does not end the check: the facts read before the stop are still in the model,
// and the other checks run on them.
void check_malformed(Checker& check) {
  if (check.model.malformed)
    check.error(check.model.malformed->line, check.model.malformed->reason);
  if (check.model.empty_file) check.warning(1, "the file holds no fact");
}

// Texts that the engine only acts on when they are exactly one of its words.
void check_vocabulary(Checker& check, const Implication& rule) {
  // The two tests for implications that are not applied return at once, since faults in the other
  // fields make no difference to a rule that is skipped anyway.
  if (!is_applied(rule) && !is_formula(rule)) {
    check.error(rule.line, "the kind " + quoted_text(rule.kind) +
                               " is not one of s, a, o, f: the implication is never applied");
    return;
  }
  if (!is_applied(rule)) {
    check.error(rule.line,
                "a formula implication whose premise-2 fields are not \"dummy\" is never applied");
    return;
  }
  // Reversibility and first polarity are tested independently, so one implication can get an error
  // for each.
  if (rule.reversibility != reversible && rule.reversibility != not_reversible)
    check.error(rule.line, "the reversibility " + quoted_text(rule.reversibility) +
                               " is neither r nor n: the implication never gives a certainty");
  if (!is_polarity(rule.polarity1))
    check.error(rule.line, "the polarity " + quoted_text(rule.polarity1) +
                               " is neither pos nor neg: the implication never gives a certainty");
  // Only a junction reads its second polarity; in other implications the field may hold anything.
  if (!is_junction(rule) || is_polarity(rule.polarity2)) return;
  // "dummy" gets its own message because its effect differs: the premise counts as 0, whereas
  // another unknown word leaves the implication without a certainty.
  if (rule.polarity2 == dummy)
    check.error(rule.line, "the second polarity \"dummy\" makes the second premise count as 0");
  else
    check.error(rule.line, "the polarity " + quoted_text(rule.polarity2) +
                               " is neither pos nor neg: the implication never gives a certainty");
}

void check_certainty(Checker& check, const Implication& rule) {
  // Both ends are allowed. Written as a test for being inside, it also reports a NaN, which fails
  // every comparison.
  if (rule.certainty >= -1.0 && rule.certainty <= 1.0) return;
  check.error(rule.line,
              "the rule certainty " + number_text(rule.certainty) + " lies outside -1..1");
}

void check_premises(Checker& check, const Implication& rule,
                    const std::map<std::string, std::pair<std::string, std::size_t>>& twins) {
  for (const Premise& premise : node_premises(rule)) {
    if (check.network.is_defined(premise.text)) continue;
    std::string message = "the premise " + quoted_text(premise.text) +
                          " is concluded by no implication and is not a terminal node: it never "
                          "gets a certainty";
    // The hint is only added to the message; the finding stays an error with or without it. A
    // premise "Engine hot" gets one when "engine-hot" is a terminal node, as both have the key
    // enginehot.
    if (const auto* twin = meant_text(twins, twin_key(premise.text)))
      message += "; did you mean " + quoted_text(twin->first) + " (line " +
                 std::to_string(twin->second) + ")?";
    check.error(rule.line, message);
  }
}

void check_formula(Checker& check, FormulaChecker& formulas, const Implication& rule) {
  // A formula implication that is not applied already has its error from check_vocabulary.
  if (!is_formula(rule) || !is_applied(rule)) return;
  for (const FormulaFault& fault : formulas.formula_faults(rule.premise1))
    check.findings.push_back({rule.line, fault.error,
                              "the formula " + quoted_text(rule.premise1) + ": " + fault.message});
}

// The fields the engine reads: the premise-2 fields of a simple or formula
// implication are ignored.
auto applied_fields(const Implication& rule) {
  // Ignored fields become empty strings, so two simple implications that differ only in their
  // premise-2 fields still compare equal.
  const bool two = is_junction(rule);
  return std::tuple(rule.kind, rule.reversibility, rule.conclusion, rule.polarity1, rule.premise1,
                    two ? rule.polarity2 : std::string(), two ? rule.premise2 : std::string(),
                    rule.certainty);
}

void check_duplicates(Checker& check) {
  // The tuple holds copies of the fields, not references, so the keys stand on their own.
  std::map<decltype(applied_fields(Implication())), std::size_t> first_line;
  for (const Implication& rule : check.model.implications) {
    auto [found, added] = first_line.try_emplace(applied_fields(rule), rule.line);
    if (!added)
      check.warning(rule.line, "this implication repeats the one on line " +
                                   std::to_string(found->second) + ": both are applied");
  }
}

void check_implications(Checker& check) {
  // The formula checker and the twins are built once here and serve every implication; neither
  // depends on the rule being checked.
  FormulaChecker formulas(check.model.general_formulas);
  const auto twins = defined_twins(check.model);
  for (const Implication& rule : check.model.implications) {
    check_vocabulary(check, rule);
    check_certainty(check, rule);
    check_premises(check, rule, twins);
    check_formula(check, formulas, rule);
  }
  check_duplicates(check);
}

void check_nodes(Checker& check) {
  for (const NodeLine& node : check.model.hypotheses)
    if (!check.network.is_defined(node.text))
      check.warning(node.line, "the hypothesis " + quoted_text(node.text) +
                                   " is concluded by no implication and is not a terminal node: "
                                   "it never gets a certainty");
  // Gathered beforehand so that each terminal node costs one lookup instead of a walk over all
  // implications.
  std::set<std::string, std::less<>> premises;
  for (const Implication& rule : check.model.implications)
    for (const Premise& premise : node_premises(rule)) premises.emplace(premise.text);
  for (const NodeLine& node : check.model.terminals)
    if (!premises.contains(node.text) && !check.network.is_hypothesis(node.text))
      check.warning(node.line, "the terminal node " + quoted_text(node.text) +
                                   " is used by no implication and is not a hypothesis: it is "
                                   "never asked");
}

// Hypotheses, terminal nodes and conclusions whose texts differ only in
// letter case, blanks or punctuation. Each later text is named with the first
// of its twins.
void check_near_twins(Checker& check) {
  std::vector<NodeLine> texts = check.model.hypotheses;
  texts.insert(texts.end(), check.model.terminals.begin(), check.model.terminals.end());
  for (const Implication& rule : check.model.implications)
    if (is_applied(rule)) texts.push_back({rule.conclusion, rule.line});
  // The texts come from three lists, and "first twin" must mean the lowest line, so they are put
  // in file order before the keys are compared.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const NodeLine& a, const NodeLine& b) { return a.line < b.line; });
  std::map<std::string, NodeLine> first_of_key;
  std::set<std::string> reported;
  for (const NodeLine& node : texts) {
    const std::string key = twin_key(node.text);
    if (key.empty()) continue;
    auto [first, added] = first_of_key.try_emplace(key, node);
    if (added || first->second.text == node.text || !reported.insert(node.text).second) continue;
    check.warning(node.line, quoted_text(node.text) + " and " + quoted_text(first->second.text) +
                                 " (line " + std::to_string(first->second.line) +
                                 ") differ only in letter case, blanks or punctuation: they are "
                                 "different nodes");
  }
}

// Why formulas may miss a general formula's name: letter case counts, and a
// name with a blank matches no token.
std::string unused_name_reason(const std::string& name, const std::set<std::string>& tokens) {
  if (name.find_first_of(" \t") != std::string::npos)
    return ": its name holds a blank, and no formula token does";
  // An exact match cannot turn up here: check_use returns earlier when the formulas contain the
  // name as written.
  for (const std::string& token : tokens)
    if (lower_case_copy(token) == lower_case_copy(name))
      return "; the formulas use " + quoted_text(token) + ", and letter case counts";
  return "";
}

// What the formulas of a rule set name: the tokens of the formula premises
// and of the general formulas' expressions as written, and the variables
// the premises ask for.
struct FormulaNames {
  // Formulas and expressions are kept apart because a name found only in expressions gets a
  // different warning from one found nowhere.
  std::set<std::string> in_formulas, in_expressions, variables;
};

FormulaNames formula_names(const RuleModel& model, const FormulaChecker& formulas) {
  FormulaNames names;
  for (const Implication& rule : model.implications) {
    // Names in formulas that are not applied do not count as used.
    if (!is_formula(rule) || !is_applied(rule)) continue;
    for (std::string& token : formula_tokens(rule.premise1))
      names.in_formulas.insert(std::move(token));
    names.variables.merge(formulas.asked_variables(rule.premise1));
  }
  for (const GeneralFormula& formula : model.general_formulas)
    for (std::string& token : formula_tokens(formula.expression))
      names.in_expressions.insert(std::move(token));
  return names;
}

// A second general formula of a name is never used; the first is used when
// a formula premise names it.
void check_use(Checker& check, const GeneralFormula& formula, const FormulaNames& names,
               std::map<std::string, std::size_t>& first_line) {
  const std::string name = "the general formula " + quoted_text(formula.name);
  // first_line is carried from call to call by check_general_formulas. This test comes before
  // those for use, so a second formula of a name is reported even when premises use that name.
  auto [first, added] = first_line.try_emplace(formula.name, formula.line);
  if (!added)
    check.warning(formula.line, name + " is never used: the one on line " +
                                    std::to_string(first->second) + " has the same name");
  else if (names.in_formulas.contains(formula.name))
    return;
  else if (names.in_expressions.contains(formula.name))
    check.warning(formula.line, name +
                                    " is used only inside other general formulas, where it is "
                                    "not expanded: its value is asked instead");
  else
    check.warning(formula.line, name + " is used by no formula" +
                                    unused_name_reason(formula.name, names.in_formulas));
}

void check_general_formulas(Checker& check) {
  FormulaChecker formulas(check.model.general_formulas);
  const FormulaNames names = formula_names(check.model, formulas);
  std::map<std::string, std::size_t> first_line;
  for (const GeneralFormula& formula : check.model.general_formulas) {
    for (const FormulaFault& fault : formulas.expression_faults(formula.expression))
      check.findings.push_back(
          {formula.line, fault.error,
           "the general formula " + quoted_text(formula.name) + ": " + fault.message});
    check_use(check, formula, names, first_line);
  }
  // The variables come from formula premises after expansion. A variable inside a general formula
  // therefore counts only when a premise uses that general formula.
  for (const NodeLine& value : check.model.variable_values)
    if (!names.variables.contains(value.text))
      check.warning(value.line, "the variable " + quoted_text(value.text) +
                                    " has a value but no formula uses it");
}

// Depth first along premise links; every link back to a node on the path
// closes a cycle, reported at the implication of that link.
class CycleSearch {
 public:
  explicit CycleSearch(Checker& check) : check_(check) {}

  void run() {
    for (const std::string& node : check_.network.nodes())
      if (!state_.contains(node)) visit(node);
  }

 private:
  // One node on the current path, with its premise links and the index of the next link to follow.
  // The path is a vector, not recursion, so a long chain of implications does not deepen the call
  // stack.
  struct Step {
    std::string_view node;
    std::vector<std::pair<std::string_view, const Implication*>> links;
    std::size_t next = 0;
  };
  // A node missing from state_ has not been reached yet, which makes a third state.
  enum class State { on_path, done };

  void visit(std::string_view root) {
    std::vector<Step> path;
    enter(path, root);
    while (!path.empty()) {
      Step& step = path.back();
      if (step.next == step.links.size()) {
        state_[step.node] = State::done;
        path.pop_back();
        continue;
      }
      // The link is copied and next advanced before enter is called: its push_back may move the
      // elements of path, after which step must not be used.
      const auto [premise, rule] = step.links[step.next++];
      // A link to a done node is passed over, as everything reachable from there has been
      // searched. Nodes are entered once, so a cycle is not found again from another root.
      const auto found = state_.find(premise);
      if (found == state_.end())
        enter(path, premise);
      else if (found->second == State::on_path)
        report(path, premise, *rule);
    }
  }

  void enter(std::vector<Step>& path, std::string_view node) {
    // Marked before its links are followed, so a node that is its own premise is found as a cycle
    // too.
    state_[node] = State::on_path;
    Step step{node, {}, 0};
    for (const Implication* rule : check_.network.implications_of(node))
      for (const Premise& premise : node_premises(*rule))
        step.links.emplace_back(premise.text, rule);
    path.push_back(std::move(step));
  }

  void report(const std::vector<Step>& path, std::string_view back_to, const Implication& rule) {
    std::string cycle;
    bool inside = false;
    // The path starts at the root, which may only lead to the cycle, so steps before back_to are
    // left out. With the path R, A, B and a link from B to A, the text says A needs B needs A.
    for (const Step& step : path) {
      inside = inside || step.node == back_to;
      if (inside) cycle += quoted_text(step.node) + " needs ";
    }
    check_.error(rule.line, "a cycle of implications: " + cycle + quoted_text(back_to));
  }

  Checker& check_;
  std::map<std::string_view, State> state_;
};

}  // namespace

std::vector<Finding> check_rule_model(const RuleModel& model) {
  Checker check(model);
  check_malformed(check);
  check_implications(check);
  check_nodes(check);
  check_near_twins(check);
  check_general_formulas(check);
  CycleSearch(check).run();
  std::stable_sort(check.findings.begin(), check.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  // findings is a member, not a local variable, so without the move the vector would be copied.
  return std::move(check.findings);
}

}  // namespace voq
