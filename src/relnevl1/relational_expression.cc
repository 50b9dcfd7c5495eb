// Relational formulas: the split at the relational operator and the comparison.
#include "relnevl1/relational_expression.h"

#include <array>
#include <cmath>
#include <functional>
#include <utility>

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

bool is_relational_character(char character) {
  return character == '<' || character == '=' || character == '>';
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

// The left side's values stay on the stack for the right one.
std::optional<double> evaluate_compiled_formula(KnowledgeBase& kb, Console& console,
                                                const CompiledFormula& formula,
                                                const std::function<void()>& before_reading) {
  const VariableReading reading{formula.kept_values, &before_reading};
  ValueStack stack(kb);
  std::optional<double> value;
  if (const auto left = run_program(kb, console, stack, formula.left, nullptr, reading).value) {
    if (const auto right = run_program(kb, console, stack, formula.right, nullptr, reading).value)
      value = compare_sides(formula.relational_operator, *left, *right);
  }
  stack.store();
  return value;
}

FormulaTrace trace_compiled_formula(KnowledgeBase& kb, Console& console,
                                    const CompiledFormula& formula, std::string_view text,
                                    const std::function<void()>& before_reading) {
  const VariableReading reading{formula.kept_values, &before_reading};
  const Relation relation = split_relation(text);
  FormulaTrace trace;
  trace.left.text = relation.left;
  trace.relational_operator = formula.relational_operator;
  trace.right.text = relation.right;
  ValueStack stack(kb);
  for (auto [side, program] :
       {std::pair{&trace.left, &formula.left}, std::pair{&trace.right, &formula.right}}) {
    side->evaluated = true;
    side->outcome = run_program(kb, console, stack, *program, &side->variables, reading);
    if (!side->outcome.value) break;
  }
  stack.store();
  if (trace.right.outcome.value)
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
// the right side. Without blanks, each of the three characters is a token
// of its own wherever it stands.
Relation split_relation(std::string_view formula) {
  const std::string squeezed = squeeze_blanks(formula);
  const RelationParts parts = split_squeezed_relation(squeezed);
  return {std::string(parts.left), std::string(parts.relational_operator),
          std::string(parts.right)};
}

RelationParts split_squeezed_relation(std::string_view squeezed) {
  std::size_t left_end = 0;
  while (left_end < squeezed.size() && !is_relational_character(squeezed[left_end])) ++left_end;
  std::size_t right_start = left_end;
  while (right_start < squeezed.size() && is_relational_character(squeezed[right_start]))
    ++right_start;
  return {squeezed.substr(0, left_end), squeezed.substr(left_end, right_start - left_end),
          squeezed.substr(right_start)};
}

double compare_sides(std::string_view relational_operator, double left, double right) {
  for (const auto& [text, holds] : relational_operators)
    if (text == relational_operator) return holds(left, right) ? 1.0 : -1.0;
  return -1.0;
}

}  // namespace voq
