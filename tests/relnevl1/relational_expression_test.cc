// Relational formulas: the split, the comparison and whole evaluations with
// their dialogue.
#include "relnevl1/relational_expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relnevl1/formula_session.h"
#include "support/screen_session.h"

namespace voq {
namespace {

// Follows a relational formula from its text to its result. The text is split at its first
// relational characters, the left side is evaluated before the right on a shared value stack, and
// the two values are compared. The result is 1 when the relation holds, -1 when it does not, and
// empty when a side fails; a failing left side keeps the right one from asking anything. Further
// tests compare converted formulas with their texts, look at what stays on the stacks and check
// the dialogue on a plain console and in a window.
TEST(RelationalExpression, SplitsAtTheFirstRunOfRelationalCharacters) {
  // Blanks are dropped before the parts are returned, so < = becomes one operator and 1 000 one
  // number. Only the first run splits: x < y < z leaves y<z as the right side. Without a
  // relational character the whole text is the left side and the other parts are empty.
  const struct {
    std::string_view formula, left, relational_operator, right;
  } cases[] = {
      {"x < = 3", "x", "<=", "3"},
      {"weight / (height * height) >= 25", "weight/(height*height)", ">=", "25"},
      {"x > -3", "x", ">", "-3"},
      {"x < y < z", "x", "<", "y<z"},
      {"x => 10", "x", "=>", "10"},
      {"x <> 10", "x", "<>", "10"},
      {"x + 1", "x+1", "", ""},
      {"= 5", "", "=", "5"},
      {"total cost=1 000", "totalcost", "=", "1000"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    const Relation relation = split_relation(c.formula);
    EXPECT_EQ(relation.left, c.left) << c.formula;
    EXPECT_EQ(relation.relational_operator, c.relational_operator) << c.formula;
    EXPECT_EQ(relation.right, c.right) << c.formula;
  }
}

TEST(RelationalExpression, ComparesWithAToleranceOnlyForEquality) {
  // Equality allows an absolute difference of about a millionth: 5.0000009 equals 5, 5.0000011
  // does not. The strict comparisons have no such margin, so 10.0000001 is above 10. An operator
  // outside =, <, >, <= and >= gives -1 whatever the values are, as => does for 2 and 1.
  const struct {
    std::string_view relational_operator;
    double left, right, result;
  } cases[] = {
      {"=", 0.3000001, 0.3, 1.0}, {"=", 0.301, 0.3, -1.0},   {"=", 1e6, 1e6 + 1e-7, 1.0},
      {"=", 5.0000009, 5, 1.0},   {"=", 5.0000011, 5, -1.0}, {">", 10, 10, -1.0},
      {">", 10.0000001, 10, 1.0}, {">=", 10, 10, 1.0},       {"<=", 10, 10, 1.0},
      {"<", 10, 10, -1.0},        {"<", 9.9999999, 10, 1.0}, {"=<", 1, 1, -1.0},
      {"=>", 2, 1, -1.0},         {"<>", 1, 2, -1.0},        {"==", 1, 1, -1.0},
      {"", 1, 1, -1.0},           {"<<", 1, 2, -1.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compare_sides(c.relational_operator, c.left, c.right), c.result)
        << c.left << ' ' << c.relational_operator << ' ' << c.right;
}

TEST(RelationalExpression, EvaluatesBothSidesAndCompares) {
  // Worked values: 80 / (1.8 * 1.8) is about 24.69 and stays below 25; with x = -1 and y = 4, -x +
  // 2 * y is 1 + 8 = 9. In the last row the left side yields 3, and the 2 below it serves as the
  // right value.
  const struct {
    std::string_view formula;
    std::string answers;
    double result;
  } cases[] = {
      {"x >= 10", "10\n", 1.0},
      {"x > 10", "10\n", -1.0},
      {"x <= 10", "10\n", 1.0},
      {"x = 0.3", "0.3000001\n", 1.0},
      {"x = 0.3", "0.301\n", -1.0},
      {"x => 10", "5\n", -1.0},
      {"x =< 10", "20\n", -1.0},
      {"x <> 10", "10\n", -1.0},
      {"x > -3", "-2\n", 1.0},
      {"2 * a > a", "3\n", 1.0},
      {"weight / (height * height) >= 25", "80\n1.8\n", -1.0},
      {"-x + 2 * y < 10", "-1\n4\n", 1.0},
      {"1e9 = 1000000000", "", 1.0},
      {"2(3) >", "", 1.0},  // the empty right side takes the 2 left below the 3
  };
  for (const auto& c : cases) {
    // A new session for every case keeps x from being known already through an earlier answer.
    FormulaSession session(c.answers);
    EXPECT_EQ(session.formula(c.formula), c.result) << c.formula;
  }
}

TEST(RelationalExpression, FailsWhenASideFailsAndAsksNothingAfterAFailingLeftSide) {
  // The names asked show how far evaluation got. In x < y < z the right side asks y and z before
  // it fails, and in x > (y the variable is asked although the parenthesis is never closed. In x >
  // 2+-y the minus after a plus is not unary, so the side fails for want of an operand before y is
  // reached.
  const struct {
    std::string_view formula;
    std::string answers;
    std::vector<std::string> asked;
  } cases[] = {
      {"x < y < z", "1\n2\n3\n", {"x", "y", "z"}},
      {"x + 1", "1\n", {"x"}},
      {"= 5", "", {}},
      {"x ^ 2 > y", "3\n", {"x"}},
      {"x / 0 > y", "3\n", {"x"}},
      {"x * 1e200 * 1e200 > y", "3\n", {"x"}},
      {"1e999 > y", "", {}},
      {"x > y / (1 - 1)", "1\n2\n", {"x", "y"}},
      {"x > ~~y", "1\n", {"x"}},  // the second "~" finds no value before y
      {"x > 2+-y", "1\n", {"x"}},
      {"x > (y", "1\n2\n", {"x", "y"}},
  };
  for (const auto& c : cases) {
    FormulaSession session(c.answers);
    EXPECT_FALSE(session.formula(c.formula)) << c.formula;
    EXPECT_EQ(session.variables_asked(), c.asked) << c.formula;
    // A value that grows beyond the range of doubles ends the side without being written into the
    // dialogue.
    EXPECT_EQ(session.transcript().find("INF"), std::string::npos) << c.formula;
  }
}

// A formula converted once and evaluated at every use gives what evaluating
// its text gives each time, and leaves the stacks as that does.
TEST(RelationalExpression, AFormulaConvertedOnceEvaluatesAsItsTextDoesAtEveryUse) {
  for (std::string_view formula :
       {"bmi >= 25", "-x + 2 * (y - -1) < 10", "x > (y", "x / 0 > y", "x + 1", "2(3) >"}) {
    // Both sessions get the same answers, so any difference comes from the way the formula is
    // evaluated.
    FormulaSession by_text("80\n1.8\n"), compiled("80\n1.8\n");
    // The definition has to be there before the conversion, which puts it into the converted
    // steps.
    for (FormulaSession* session : {&by_text, &compiled}) session->define("bmi", "x / (y * y)");
    const CompiledFormula converted = compile_formula(compiled.kb, formula);
    // The second use finds the variables acquired by the first, so it covers the notice where the
    // first covers the questions.
    for (int use = 0; use < 2; ++use) {
      // A converted formula starts from the values on the stacks, and the leftovers of the first
      // use would feed the second.
      compiled.kb.clear_formula_stacks();
      EXPECT_EQ(evaluate_compiled_formula(compiled.kb, compiled.console, converted),
                by_text.formula(formula))
          << formula;
      EXPECT_EQ(compiled.values_on_stack(), by_text.values_on_stack()) << formula;
      EXPECT_EQ(compiled.operators_on_stack(), by_text.operators_on_stack()) << formula;
    }
    EXPECT_EQ(compiled.transcript(), by_text.transcript()) << formula;
  }
}

TEST(RelationalExpression, TakesAFailingDefinitionIntoEverySideThatUsesIt) {
  FormulaSession session("4\n");
  session.define("bmi", "w < 3");
  // w gets a valid 4, but the side that takes in the definition contains a <, which no side can
  // work out, so the whole formula fails.
  EXPECT_FALSE(session.formula("bmi > 1"));
  EXPECT_EQ(session.variables_asked(), std::vector<std::string>{"w"});
}

TEST(RelationalExpression, LeavesTheStacksAsTheFailedSideLeftThem) {
  FormulaSession session("5\n");
  EXPECT_FALSE(session.formula("x^2 > 1"));
  // The list starts at the top of the stack: 2 was pushed after 5, and ^ took neither of them.
  EXPECT_EQ(session.values_on_stack(), (std::vector<double>{2, 5}));
  EXPECT_TRUE(session.operators_on_stack().empty());

  // The 2 the left side leaves below its value is the right side's missing operand.
  FormulaSession extra;
  // The left value is 3 with a 2 below it. The right side works 1 + with that 2 and also gets 3,
  // so 3 > 3 does not hold and nothing remains.
  EXPECT_EQ(extra.formula("2(3) > 1 +"), -1.0);
  EXPECT_TRUE(extra.values_on_stack().empty());
  // Here the right side has its own 5 and leaves the 4 untouched below both values.
  EXPECT_EQ(extra.formula("4(5) = 5"), 1.0);
  EXPECT_EQ(extra.values_on_stack(), (std::vector<double>{4}));
}

TEST(RelationalExpression, WritesThePromptAndTheNoticeLineByLine) {
  FormulaSession session("3\n5\n");
  // X and x are one variable, so two answers are enough: 3 * 3 = 9 is above 5.
  EXPECT_EQ(session.formula("X * x > Y"), 1.0);
  EXPECT_EQ(session.transcript(),
            "What is the value of: x\n"
            "3\n"
            "  Using previously acquired values for formula variables.\n"
            "What is the value of: y\n"
            "5\n");
}

// The inside of the consultation window (row 2, column 5, 19 by 65, framed)
// on one screen row, trailing blanks removed; empty when the frame is not there.
std::string inside_row(const voq::testing::ScreenSession& screen, int row) {
  const std::string text = screen.row(row);
  const std::string frame = "\xb3";
  // A window 65 wide at column 5 ends at column 69, so a framed row is 70 characters long with its
  // edges at 5 and 69.
  if (text.size() != 70 || text.substr(0, 6) != "     " + frame || text.substr(69) != frame)
    return "";
  std::string inside = text.substr(6, 63);
  // For a blank row the search gives npos, and adding 1 wraps it to 0, so the whole text is
  // erased.
  return inside.erase(inside.find_last_not_of(' ') + 1);
}

TEST(RelationalExpression, WritesThePromptAndTheNoticeInTheCurrentWindow) {
  voq::testing::ScreenSession screen("3\n5\n");
  screen.console.make_window(10, 7, 7, "RUNNING EXPERT SYSTEM", 2, 5, 19, 65);
  screen.console.write_text("Need to ask some questions to evaluate a formula.");
  // The first new line ends the sentence, the second leaves the empty row expected before the
  // prompt.
  screen.console.new_line();
  screen.console.new_line();
  KnowledgeBase kb;
  EXPECT_EQ(evaluate_formula(kb, screen.console, "X * x > Y"), 1.0);
  const std::string_view rows[] = {
      "Need to ask some questions to evaluate a formula.",
      "",
      "What is the value of: x",
      "3",
      "  Using previously acquired values for formula variables.",
      "What is the value of: y",
      "5",
      "",
  };
  // The frame takes screen row 2, so the inside starts at row 3.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(inside_row(screen, 3 + row), rows[row]) << row;
}

}  // namespace
}  // namespace voq
