// Relational formulas: the split at the relational operator and the comparison.
#include "relnevl1/relational_expression.h"

#include <array>
#include <cmath>
#include <functional>
#include <utility>

#include "relnevl1/arithmetic_expression.h"
#include "relnevl1/formula_variables.h"
#include "relnevl1/tokenizer.h"

namespace voq {
namespace {

constexpr double equality_tolerance = 0.000001;

using Comparison = bool (*)(double, double);

constexpr std::array<std::pair<std::string_view, Comparison>, 5> relational_operators = {{
    {"=", [](double left, double right) { return std::fabs(left - right) < equality_tolerance; }},
    {">", [](double left, double right) { return left > right; }},
    {"<", [](double left, double right) { return left < right; }},
    {">=", [](double left, double right) { return left >= right; }},
    {"<=", [](double left, double right) { return left <= right; }},
}};

bool is_relational_character(std::string_view token) {
  return token == "<" || token == "=" || token == ">";
}

}  // namespace

// formula -> side relation side
// Converting the right side before the left one is evaluated changes nothing
// that can be seen: evaluating touches only stackvalue and varvalue, which no
// conversion reads, and the conversion of the left side leaves convstack empty.
std::optional<double> evaluate_formula(KnowledgeBase& kb, Console& console,
                                       std::string_view formula) {
  return evaluate_compiled_formula(kb, console, compile_formula(kb, formula));
}

CompiledFormula compile_formula(KnowledgeBase& kb, std::string_view formula) {
  const Relation relation = split_relation(formula);
  CompiledFormula compiled;
  compiled.left_postfix = to_postfix(kb, mark_unary_minus(expand_definitions(kb, relation.left)));
  compiled.relational_operator = relation.relational_operator;
  compiled.right_postfix = to_postfix(kb, mark_unary_minus(expand_definitions(kb, relation.right)));
  return compiled;
}

std::optional<double> evaluate_compiled_formula(KnowledgeBase& kb, Console& console,
                                                const CompiledFormula& formula) {
  auto left = evaluate_postfix(kb, console, formula.left_postfix);
  if (!left) return std::nullopt;
  auto right = evaluate_postfix(kb, console, formula.right_postfix);
  if (!right) return std::nullopt;
  return compare_sides(formula.relational_operator, *left, *right);
}

FormulaTrace trace_compiled_formula(KnowledgeBase& kb, Console& console,
                                    const CompiledFormula& formula, std::string_view text) {
  const Relation relation = split_relation(text);
  FormulaTrace trace;
  trace.left.text = relation.left;
  trace.relational_operator = formula.relational_operator;
  trace.right.text = relation.right;
  for (auto [side, postfix] : {std::pair{&trace.left, &formula.left_postfix},
                               std::pair{&trace.right, &formula.right_postfix}}) {
    side->evaluated = true;
    side->outcome = postfix_outcome(kb, console, *postfix, &side->variables);
    if (!side->outcome.value) return trace;
  }
  trace.value = compare_sides(formula.relational_operator, *trace.left.outcome.value,
                              *trace.right.outcome.value);
  return trace;
}

bool is_relational_operator(std::string_view relational_operator) {
  for (const auto& [text, holds] : relational_operators)
    if (text == relational_operator) return true;
  return false;
}

// formula -> { token } { "<" | "=" | ">" } { token }
// Only the first run of relational characters splits; later ones stay in
// the right side.
Relation split_relation(std::string_view formula) {
  const std::string squeezed = squeeze_blanks(formula);
  Relation relation;
  std::string_view rest = squeezed;
  auto token = next_token(rest);
  for (; token && !is_relational_character(token->text); token = next_token(rest)) {
    relation.left += token->text;
    rest = token->rest;
  }
  for (; token && is_relational_character(token->text); token = next_token(rest)) {
    relation.relational_operator += token->text;
    rest = token->rest;
  }
  relation.right = std::string(rest);
  return relation;
}

double compare_sides(std::string_view relational_operator, double left, double right) {
  for (const auto& [text, holds] : relational_operators)
    if (text == relational_operator) return holds(left, right) ? 1.0 : -1.0;
  return -1.0;
}

}  // namespace voq
