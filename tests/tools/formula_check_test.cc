/*
 * Checks the faults that FormulaChecker reports for formulas and expressions, down to their exact
 * wording. faults_text turns a list of faults into one string, so a single comparison covers their
 * number, order, severity and message, and an empty string means no fault. The first test gives
 * the checker no general formulas, so every name is an unknown variable. The second supplies some
 * and follows their expansion into faults and into the variables asked for.
 */
#include "tools/formula_check.h"

#include <gtest/gtest.h>

namespace voq {
namespace {

// "E: " for an error, "W: " for a warning, one fault after the other.
std::string faults_text(const std::vector<FormulaFault>& faults) {
  std::string text;
  for (const FormulaFault& fault : faults)
    text += (fault.error ? "E: " : "W: ") + fault.message + "\n";
  return text;
}

// Constant parts are folded even beside unknowns: 2 - 2 gives 0, so "x / (2 - 2)" is an error
// whatever x is. The range check covers results as well as literals: 1e308 and 10 are both in
// range, but their product is not.
TEST(FormulaChecker, FindsWhatEvaluationWouldStumbleOn) {
  const struct {
    std::string_view formula, faults;
  } cases[] = {
      {"weight / (height * height) >= 25", ""},
      {"-x + 2 * y < 10", ""},
      {"x / -y = 2(3)",
       "W: the right side holds operands with no operator between them (such as "
       "2(3)): only the last one counts\n"},
      {"temp >> 60",
       "E: the relational operator \">>\" is not one of =, <, >, <=, >=: the formula "
       "never holds\n"},
      {"x => 10",
       "E: the relational operator \"=>\" is not one of =, <, >, <=, >=: the formula "
       "never holds\n"},
      {"x + 1", "E: no relational operator (=, <, >, <=, >=): the formula always fails\n"},
      {"x >", "E: the right side is empty\n"},
      {"= 5", "E: the left side is empty\n"},
      {"(x > 3", "E: the left side has an unmatched \"(\"\n"},
      {"x > 3)", "E: the right side has an unmatched \")\"\n"},
      {"5 / 0 > 1", "E: the left side divides by zero\n"},
      {"x / (2 - 2) > 1", "E: the left side divides by zero\n"},
      {"x > 1 / (y * 0)", ""},  // y is unknown: 0 * y is not folded
      {"x^2 > 1", "E: the left side holds \"^\", which is not an operator\n"},
      {"x > .5", "E: the right side holds \".\", which is not an operator\n"},
      {"x < y < z", "E: the right side holds a second relational operator \"<\"\n"},
      {"~~3 > x", "E: in the left side a minus sign has no operand\n"},
      {"x > 2 + - 3", "E: in the right side the operator \"+\" lacks an operand\n"},
      {"x > 1e999", "E: the right side gives a number beyond the range of reals\n"},
      {"x > 1e308 * 10", "E: the right side gives a number beyond the range of reals\n"},
      // The left side stops evaluation, so the right one is not looked at.
      {"5 / 0 > (", "E: the left side divides by zero\n"},
  };
  // One checker serves all the cases, so nothing from one formula may carry over into the next.
  FormulaChecker checker({});
  for (const auto& c : cases)
    EXPECT_EQ(faults_text(checker.formula_faults(c.formula)), c.faults) << c.formula;
}

TEST(FormulaChecker, ExpandsGeneralFormulasAsEvaluationDoes) {
  FormulaChecker checker({{"bmi", "weight / (height * height)", 1},
                          {"zero", "1 - 1", 2},
                          {"Broken", "a +", 3},
                          {"less", "a < b", 4}});
  EXPECT_EQ(faults_text(checker.formula_faults("bmi >= 25")), "");
  // "zero" expands to 1 - 1, which folds to 0, so the division is caught through the name.
  EXPECT_EQ(faults_text(checker.formula_faults("x / zero > 1")),
            "E: the left side divides by zero\n");
  // A fault inside a general formula is reported for the side that uses the name.
  EXPECT_EQ(faults_text(checker.formula_faults("Broken > 1")),
            "E: in the left side the operator \"+\" lacks an operand\n");
  EXPECT_EQ(faults_text(checker.formula_faults("broken > 1")), "");  // letter case counts
  // An expression stands alone, without sides, so a relational operator, required in a formula, is
  // an error here.
  EXPECT_EQ(faults_text(checker.expression_faults("a < b")),
            "E: the expression holds the relational character \"<\": every side that uses it "
            "fails\n");
  EXPECT_EQ(faults_text(checker.expression_faults("(a + b")),
            "E: the expression has an unmatched \"(\"\n");
  // Blanks are dropped before names are formed, so "total cost" is the single token "totalcost".
  EXPECT_EQ(formula_tokens("total cost > 1"), (std::vector<std::string>{"totalcost", ">", "1"}));
  // "bmi" is replaced by the variables it is made of, height appears once although used twice, and
  // "Limit" comes back in lower case.
  EXPECT_EQ(checker.asked_variables("bmi >= Limit"),
            (std::set<std::string>{"height", "limit", "weight"}));
}

}  // namespace
}  // namespace voq
