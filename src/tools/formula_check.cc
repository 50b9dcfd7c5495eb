// The formula evaluator's conversion, followed by a walk of the postfix text
// that counts operands and folds constants instead of asking for values.
#include "tools/formula_check.h"

#include <array>
#include <cmath>
#include <optional>

#include "relnevl1/arithmetic_expression.h"
#include "relnevl1/formula_variables.h"
#include "relnevl1/relational_expression.h"
#include "relnevl1/tokenizer.h"
#include "text/number_text.h"
#include "tools/rule_network.h"

namespace voq {
namespace {

// Finds the faults of a formula without values for its variables. Each side has its definitions
// expanded from kb_, its unary minuses marked and its text turned into postfix, which a fresh
// PostfixWalk then reduces on a stack. An error ends the check, while a warning lets it go on to
// the other side. The constructor fills kb_ once and later checks share it, so the formula stacks
// inside are cleared before each conversion.
constexpr std::array<std::string_view, 5> relational_operators = {"=", "<", ">", "<=", ">="};

// Single characters are enough here: next_token splits "<=" into "<" and "=".
bool is_relational_character(std::string_view token) {
  return token == "<" || token == "=" || token == ">";
}

bool is_binary_operator(std::string_view token) {
  return token == "+" || token == "-" || token == "*" || token == "/";
}

std::string quoted(std::string_view text) {
  return quoted_text(text);
}

// An operand on the walk's stack: its value when the side fixes it without
// any variable, else unknown.
using Operand = std::optional<double>;

// One postfix walk; fault holds the first error met, as evaluation would stop.
class PostfixWalk {
 public:
  explicit PostfixWalk(std::string_view where) : where_(where) {}

  bool apply(const TokenRecord& token) {
    switch (token.token_class) {
      case TokenClass::var:
        stack_.push_back(std::nullopt);
        return true;
      case TokenClass::num:
        return push(token.value);
      case TokenClass::op:
        return apply_operator(token.name);
    }
    return false;
  }

  // The warning or error that the end of the walk gives, if any.
  std::optional<FormulaFault> end_fault() const {
    // Meaningful only once every token has been applied; a sound side leaves exactly one operand,
    // known or not.
    if (stack_.empty()) return FormulaFault{true, "the " + where_ + " is empty"};
    if (stack_.size() > 1)
      return FormulaFault{false, "the " + where_ +
                                     " holds operands with no operator between them (such as "
                                     "2(3)): only the last one counts"};
    return std::nullopt;
  }

  std::optional<FormulaFault> fault;

 private:
  bool fail(std::string message) {
    fault = FormulaFault{true, std::move(message)};
    return false;
  }

  // Every known value passes this test, literals and results alike, so 1e308*10 is caught when its
  // infinity is pushed. Unknown values go through untested.
  bool push(Operand value) {
    if (value && !std::isfinite(*value))
      return fail("the " + where_ + " gives a number beyond the range of reals");
    stack_.push_back(value);
    return true;
  }

  // Two levels of empty: an empty outer optional means the stack had nothing, an empty inner one
  // is an operand whose value is unknown.
  std::optional<Operand> pop() {
    if (stack_.empty()) return std::nullopt;
    Operand top = stack_.back();
    stack_.pop_back();
    return top;
  }

  bool apply_operator(const std::string& name) {
    if (name == "~") {
      auto x = pop();
      if (!x) return fail("in the " + where_ + " a minus sign has no operand");
      // Subtracting from 0.0 keeps the negation of zero a plain 0, not -0.
      return push(*x ? Operand(0.0 - **x) : std::nullopt);
    }
    if (!is_binary_operator(name)) return fail(unknown_operator_message(name));
    // The right operand lies on top: 7-2 pops x = 2, then y = 7, and gives y - x = 5.
    auto x = pop();
    auto y = x ? pop() : std::nullopt;
    if (!y) return fail("in the " + where_ + " the operator " + quoted(name) + " lacks an operand");
    // Tested before the unknown case below, so a/(2-2) is an error although a has no value.
    if (name == "/" && *x && **x == 0.0) return fail("the " + where_ + " divides by zero");
    if (!*x || !*y) return push(std::nullopt);
    return push(binary_value(name, **y, **x));
  }

  static double binary_value(std::string_view name, double y, double x) {
    if (name == "+") return y + x;
    if (name == "-") return y - x;
    if (name == "*") return y * x;
    return y / x;
  }

  std::string unknown_operator_message(const std::string& name) const {
    if (name == "(" || name == ")") return "the " + where_ + " has an unmatched " + quoted(name);
    if (is_relational_character(name))
      return "the " + where_ + " holds a second relational operator " + quoted(name);
    return "the " + where_ + " holds " + quoted(name) + ", which is not an operator";
  }

  std::string where_;
  std::vector<Operand> stack_;
};

std::optional<FormulaFault> relation_fault(const Relation& relation) {
  const std::string& op = relation.relational_operator;
  if (op.empty())
    return FormulaFault{true, "no relational operator (=, <, >, <=, >=): the formula always fails"};
  for (std::string_view known : relational_operators)
    if (op == known) return std::nullopt;
  return FormulaFault{true, "the relational operator " + quoted(op) +
                                " is not one of =, <, >, <=, >=: the formula never holds"};
}

}  // namespace

FormulaChecker::FormulaChecker(const std::vector<GeneralFormula>& formulas) {
  for (const GeneralFormula& formula : formulas)
    kb_.definer.add_end({formula.name, formula.expression});
}

// formula -> side relation side, each side walked as evaluation walks it
std::vector<FormulaFault> FormulaChecker::formula_faults(std::string_view formula) {
  const Relation relation = split_relation(formula);
  std::vector<FormulaFault> faults;
  // Only a missing operator stops here, as there are no two sides to walk; an operator that is
  // present but unknown is reported last, after both sides.
  if (auto fault = relation_fault(relation); fault && relation.relational_operator.empty()) {
    faults.push_back(*fault);
    return faults;
  }
  for (const auto& [side, where] :
       {std::pair{relation.left, "left side"}, std::pair{relation.right, "right side"}}) {
    for (FormulaFault& fault : side_faults(expand_definitions(kb_, side), where)) {
      faults.push_back(std::move(fault));
      // 2(3) = 1/0 yields two faults, the left side's warning and then the right side's error.
      if (faults.back().error) return faults;
    }
  }
  if (auto fault = relation_fault(relation)) faults.push_back(*fault);
  return faults;
}

// Relational characters are looked for in the raw text, before any conversion. Names are not
// expanded, so faults inside other definitions do not show here.
std::vector<FormulaFault> FormulaChecker::expression_faults(std::string_view expression) {
  for (auto token = next_token(expression); token; token = next_token(token->rest))
    if (is_relational_character(token->text))
      return {{true, "the expression holds the relational character " + quoted(token->text) +
                         ": every side that uses it fails"}};
  return side_faults(expression, "expression");
}

std::vector<FormulaFault> FormulaChecker::side_faults(std::string_view side,
                                                      std::string_view where) {
  kb_.clear_formula_stacks();
  // Marking must come first: the walk takes one operand for "~" but two for "-".
  const std::string postfix = to_postfix(kb_, mark_unary_minus(side));
  PostfixWalk walk{where};
  for (auto token = classify_token(postfix); token; token = classify_token(token->rest))
    if (!walk.apply(token->record)) return {*walk.fault};
  if (auto fault = walk.end_fault()) return {*fault};
  return {};
}

// Reads the expanded sides as written, without postfix or a walk, so a formula with faults still
// gives its names. The set drops repeats and sorts them.
std::set<std::string> FormulaChecker::asked_variables(std::string_view formula) const {
  const Relation relation = split_relation(formula);
  std::set<std::string> names;
  for (const std::string& side : {relation.left, relation.right}) {
    const std::string expanded = expand_definitions(kb_, side);
    for (auto token = classify_token(expanded); token; token = classify_token(token->rest))
      if (token->record.token_class == TokenClass::var) names.insert(token->record.name);
  }
  return names;
}

// The squeezed copy needs a name of its own because each token's rest views it while the loop
// runs; the returned strings are copies.
std::vector<std::string> formula_tokens(std::string_view formula) {
  const std::string squeezed = squeeze_blanks(formula);
  std::vector<std::string> tokens;
  for (auto token = next_token(squeezed); token; token = next_token(token->rest))
    tokens.push_back(token->text);
  return tokens;
}

}  // namespace voq
