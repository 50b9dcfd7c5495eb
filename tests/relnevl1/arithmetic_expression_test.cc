// One side of a formula: postfix conversion on convstack, evaluation on
// stackvalue.
#include "relnevl1/arithmetic_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "relnevl1/formula_session.h"
#include "text/number_text.h"

namespace voq {
namespace {

// Follows one side of a formula from text to postfix to value. The conversion tests use this
// helper, which marks unary minus, converts on a new knowledge base and checks that convstack ends
// empty. The later tests evaluate through FormulaSession, whose side call does not clear the
// stacks first, so what a failed side leaves on stackvalue can be inspected. Its scripted answers
// and transcript show which variables were asked and when evaluation stopped.
std::string postfix_of(std::string_view side) {
  KnowledgeBase kb;
  const std::string postfix = to_postfix(kb, mark_unary_minus(side));
  EXPECT_TRUE(kb.convstack.empty()) << side;
  return postfix;
}

TEST(ArithmeticExpression, ConvertsToPostfixWithEachTokenFollowedByOneBlank) {
  // A unary minus becomes "~" and follows its operand. Operators of equal rank come out left to
  // right, so 2-3-4 subtracts 3 before 4. An unmatched parenthesis is kept in the postfix text,
  // where evaluation later refuses it. Numbers are written with 11 significant digits, which cuts
  // 12345.678901234 to 12345.678901.
  const struct {
    std::string_view side, postfix;
  } cases[] = {
      {"2+3*4", "2 3 4 * + "},
      {"(2+3)*4", "2 3 + 4 * "},
      {"8/4/2", "8 4 / 2 / "},
      {"2-3-4", "2 3 - 4 - "},
      {"-2*3", "2 ~ 3 * "},
      {"2*-3", "2 3 ~ * "},
      {"x/-y", "x y ~ / "},
      {"-x-y", "x ~ y - "},
      {"Weight * 2", "weight 2 * "},
      {"2(3)", "2 3 "},
      {"(2+3", "2 3 + ( "},
      {"2+3)", "2 3 + ) "},
      {"x^2", "x 2 ^ "},
      {"12345.678901234", "12345.678901 "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(postfix_of(c.side), c.postfix) << c.side;
}

TEST(ArithmeticExpression, WritesEveryNumberSoThatItReadsBackAsOneNumber) {
  EXPECT_EQ(postfix_of("1e9"), "1.0E+09 ");
  EXPECT_EQ(postfix_of("2e-11"), "2.0E-11 ");
  EXPECT_EQ(postfix_of("1.5e10"), "1.5E+10 ");
  for (double value : {1e9, 2e-11, 1e-11, 5e20, 1e100, 3e-300, 1.5e10, 2.5e9, 0.5, 40000.0,
                       123456789.0, 1e8, 1.0 / 3.0, 7e15}) {
    const std::string text = postfix_number_text(value);
    auto classified = classify_token(text);
    // Stops here on failure, since the next lines read through the optional.
    ASSERT_TRUE(classified) << value;
    EXPECT_EQ(classified->record.token_class, TokenClass::num) << text;
    EXPECT_EQ(classified->rest, "") << text;
    // Compared with the number after a trip through number_text, not with value itself: a third
    // has more digits than the text keeps.
    EXPECT_EQ(classified->record.value, number_value(number_text(value))) << text;
  }
}

TEST(ArithmeticExpression, StacksOnlyTheThirteenPrecedencePairs) {
  const struct {
    // Each operator is listed with the stack tops it may be pushed on, 5 + 3 + 3 + 1 + 1 = 13
    // pairs. An operator that may not be stacked makes the top one come off first. As "-" is not
    // allowed on "-", 2-3-4 gives -1 and then -5.
    std::string_view incoming, tops;
  } pairs[] = {{"~", "/*+-("}, {"/", "+-("}, {"*", "+-("}, {"+", "("}, {"-", "("}};
  for (const auto& pair : pairs) {
    for (char top : std::string_view("~/*+-()^")) {
      const bool listed = pair.tops.find(top) != std::string_view::npos;
      EXPECT_EQ(may_stack_on(pair.incoming, std::string(1, top)), listed)
          << pair.incoming << " on " << top;
    }
  }
  EXPECT_FALSE(may_stack_on("^", "("));
  EXPECT_FALSE(may_stack_on("(", "("));
}

TEST(ArithmeticExpression, ComputesWithPrecedenceAndGrouping) {
  // The result is the top value, so 2(3) gives 3 with the 2 left below it. Blanks inside a number
  // join its digits, making "1 000 + 1" equal 1001.
  const struct {
    std::string_view side;
    double value;
  } cases[] = {
      {"2+3*4", 14},
      {"(2+3)*4", 20},
      {"2*3+4", 10},
      {"8/4/2", 1},
      {"2-3-4", -5},
      {"-2*3", -6},
      {"2*-3", -6},
      {"-(2+3)", -5},
      {"~3", -3},
      {"2-(-3)", 5},
      {"2(3)", 3},
      {"1e9", 1e9},
      {"2.5E-11", 2.5e-11},
      {"1 000 + 1", 1001},
      {"3 / 4", 0.75},
      {"~ 2 * ~ 3", 6},
      {"0.1234567890123", 0.12345678901},
  };
  for (const auto& c : cases) {
    FormulaSession session;
    EXPECT_EQ(session.side(c.side), c.value) << c.side;
  }
}

TEST(ArithmeticExpression, RefusesAMalformedSide) {
  // A minus right after "+" or "-" is not taken as unary, so 2+-3 lacks an operand, while 2-(-3)
  // in the test above gives 5.
  for (std::string_view side : {"~~3", "--3", "2--3", "2+-3", "(2+3", "2+3)", "", "+2", "2+", "2^3",
                                "12.5.3", "2?3", "()", "2_3"}) {
    FormulaSession session;
    EXPECT_FALSE(session.side(side)) << side;
  }
}

TEST(ArithmeticExpression, RefusesADivisionByZeroAndEveryValueThatIsNotFinite) {
  // Declared before sides, which only holds views and needs this text to stay alive. As a number
  // it is beyond the range of a double.
  const std::string huge_run(400, '9');
  // The largest finite double is refused too: rounded to 11 digits it becomes 1.7976931349e308,
  // which overflows. In 1e999*0 the first number is already infinite.
  const std::string_view sides[] = {"1/0",         "0/0",          "1/(2-2)",
                                    "1e200*1e200", "~1e200*1e200", "1e308+1e308",
                                    "1e999",       "1e999*0",      "1.7976931348623157e308",
                                    huge_run};
  for (std::string_view side : sides) {
    FormulaSession session;
    EXPECT_FALSE(session.side(side)) << side;
    EXPECT_EQ(session.transcript(), "") << side;
  }
}

TEST(ArithmeticExpression, LeavesOnTheValueStackWhatAFailedSideLeft) {
  const struct {
    std::string_view side;
    std::string answers;
    // Top of the stack first: for x^2 the 5 was pushed before the 2. In the fourth case 5e200 *
    // 1e200 overflows after both operands were popped, so only the 4 remains.
    std::vector<double> left_over;
  } cases[] = {
      {"x^2", "5\n", {2, 5}},  // both pushed, "^" cannot be applied
      {"2+-3", "", {}},        // "+" popped the 2 before it found no second value
      {"3(1/0)", "", {3}},     // the division took its two operands
      {"4(5*1e200*1e200)", "", {4}},
      {"7 (1e999)", "", {7}},
      {"2(3)", "", {2}},  // a value, and the extra operand stays below
  };
  for (const auto& c : cases) {
    FormulaSession session(c.answers);
    // The result is not checked because the last case succeeds while the others fail.
    session.side(c.side);
    EXPECT_EQ(session.values_on_stack(), c.left_over) << c.side;
    EXPECT_TRUE(session.operators_on_stack().empty()) << c.side;
  }
}

TEST(ArithmeticExpression, AsksVariablesInTheOrderTheyStandAndEachOnce) {
  FormulaSession session("3\n");
  // One answer serves all three uses, 3 * 3 + 3 = 12, and each of the two later uses prints the
  // notice.
  EXPECT_EQ(session.side("x*x+x"), 12);
  EXPECT_EQ(session.transcript(), question("x", "3") + reuse_notice + reuse_notice);

  FormulaSession ordered("1\n2\n3\n");
  // The answers go to c, a and b in that order, giving (1 - 2) * -3 = 3.
  EXPECT_EQ(ordered.side("(c - a) * -b"), 3);
  EXPECT_EQ(ordered.variables_asked(), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(ArithmeticExpression, StopsAskingAtTheTokenThatFails) {
  FormulaSession refused("1\nten\n");
  EXPECT_FALSE(refused.side("a + b + c"));
  // "ten" is not a number, so b gets no value and c is never asked.
  EXPECT_EQ(refused.transcript(), question("a", "1") + "What is the value of: b\nten");
  EXPECT_EQ(refused.variables_asked(), std::vector<std::string>{"a"});

  FormulaSession malformed("6\n");
  // The postfix order divides before it reaches y, so the division by zero ends the side after one
  // question.
  EXPECT_FALSE(malformed.side("x / 0 + y"));
  EXPECT_EQ(malformed.transcript(), question("x", "6"));
}

}  // namespace
}  // namespace voq
