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
std::optional<double> evaluate_formula(KnowledgeBase& kb, Console& console,
                                       std::string_view formula) {
  const Relation relation = split_relation(formula);
  auto left = evaluate_expression(kb, console, expand_definitions(kb, relation.left));
  if (!left) return std::nullopt;
  auto right = evaluate_expression(kb, console, expand_definitions(kb, relation.right));
  if (!right) return std::nullopt;
  return compare_sides(relation.relational_operator, *left, *right);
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
