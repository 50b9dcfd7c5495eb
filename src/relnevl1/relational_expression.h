// Evaluation of a relational formula such as "weight / (height * height) >= 25":
// both sides are evaluated as arithmetic expressions (asking the user for
// the value of each variable not yet known) and then compared.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kb/knowledge_base.h"
#include "relnevl1/arithmetic_expression.h"
#include "relnevl1/formula_compiler.h"
#include "screen/console.h"

namespace voq {

// 1.0 when the relation holds, -1.0 when it does not; empty when a side is
// malformed or cannot be evaluated. The left side is evaluated (its variables
// asked) before the right side is looked at; a failing left side leaves the
// right one unread. The formula stacks are not cleared here: the caller
// clears them before each formula.
std::optional<double> evaluate_formula(KnowledgeBase& kb, Console& console,
                                       std::string_view formula);

// What evaluate_formula gives for the formula the texts were made from.
// before_reading, when given, is called before a question about a variable
// reads a line from the console; a prepared answer reads none.
std::optional<double> evaluate_compiled_formula(
    KnowledgeBase& kb, Console& console, const CompiledFormula& formula,
    const std::function<void()>& before_reading = nullptr);

// One side of a formula as it was evaluated: its text (blanks removed,
// before general purpose formulas are put in), the variables it used, and
// its value or why it has none. evaluated is false for a right side left
// unread because the left one failed.
struct SideTrace {
  std::string text;
  bool evaluated = false;
  std::vector<VariableUse> variables;
  PostfixOutcome outcome;
};
struct FormulaTrace {
  SideTrace left;
  std::string relational_operator;
  SideTrace right;
  std::optional<double> value;  // what evaluate_compiled_formula gives
};
// evaluate_compiled_formula, telling what each side did. The texts are those
// of the formula the compiled one was made from.
FormulaTrace trace_compiled_formula(KnowledgeBase& kb, Console& console,
                                    const CompiledFormula& formula, std::string_view text,
                                    const std::function<void()>& before_reading = nullptr);
// Whether the operator is one of "=", ">", "<", ">=", "<="; any other never holds.
bool is_relational_operator(std::string_view relational_operator);

struct Relation {
  std::string left;
  std::string relational_operator;  // the run of "<", "=", ">" after the left side
  std::string right;
};

// The formula without blanks, split at its first run of relational
// characters. Any part may be empty.
Relation split_relation(std::string_view formula);
// The same parts of a formula that has no blanks, viewing it.
struct RelationParts {
  std::string_view left, relational_operator, right;
};
RelationParts split_squeezed_relation(std::string_view squeezed);

// 1.0 or -1.0. "=" holds when the values differ by less than 0.000001; the
// other four compare exactly; any other operator text never holds.
double compare_sides(std::string_view relational_operator, double left, double right);

}  // namespace voq
