// Finding the faults of formulas without evaluating them: each side is
// converted by the formula evaluator's own code, and the postfix text is then
// walked with the variables left unknown, so no value is ever asked.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kb/knowledge_base.h"
#include "tools/rule_model.h"

namespace voq {

struct FormulaFault {
  bool error = true;  // false: a warning, the formula still gives a value
  std::string message;
};

class FormulaChecker {
 public:
  // The general purpose formulas are expanded into the sides as in a
  // consultation.
  explicit FormulaChecker(const std::vector<GeneralFormula>& formulas);

  // The faults of a formula premise in evaluation order, up to the first
  // error (evaluation stops there too); empty when it evaluates cleanly.
  std::vector<FormulaFault> formula_faults(std::string_view formula);
  // The faults of the expression of a general purpose formula.
  std::vector<FormulaFault> expression_faults(std::string_view expression);

  // The lower-case names of the variables whose values the formula asks for,
  // after expansion.
  std::set<std::string> asked_variables(std::string_view formula) const;

 private:
  std::vector<FormulaFault> side_faults(std::string_view side, std::string_view where);
  KnowledgeBase kb_;  // the definer table and the formula stacks
};

// The tokens of a formula as the evaluator reads them: blanks removed first,
// so "total cost" is the one token totalcost; before expansion.
std::vector<std::string> formula_tokens(std::string_view formula);

}  // namespace voq
