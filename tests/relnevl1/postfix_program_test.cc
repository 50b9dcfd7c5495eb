// Postfix steps: numbers as the evaluator reads them back, and the value
// stack that stands for table stackvalue.
#include "relnevl1/postfix_program.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "relnevl1/formula_session.h"
#include "text/number_text.h"

namespace voq {
namespace {

// Number tokens of every size: up to 25 digits, a fraction or not, exponents
// from below the smallest double to beyond the largest.
std::string random_number_token(std::mt19937& random) {
  const auto digits = [&random](std::size_t most) {
    std::string run;
    for (std::size_t count = 1 + random() % most; count > 0; --count)
      run += static_cast<char>('0' + random() % 10);
    return run;
  };
  std::string token = digits(random() % 2 == 0 ? 6 : 25);
  if (random() % 2 == 0) token += "." + digits(15);
  if (random() % 2 == 0) {
    const int exponent = static_cast<int>(random() % 700) - 350;
    token += (random() % 2 == 0 ? "e" : "E") + std::to_string(exponent);
  }
  return token;
}

TEST(PostfixProgram, ReadsEveryNumberAsTheTextOfItsValueReadsBack) {
  std::mt19937 random(5);
  for (int number = 0; number < 20000; ++number) {
    const std::string token = random_number_token(random);
    const auto value = token_number_value(token);
    ASSERT_EQ(value, number_value(token)) << token;
    const PostfixStep step = written_number_step(token, *value);
    EXPECT_EQ(step.value, postfix_value(*value)) << token;
    // Only a number that is not finite carries its text, which is the text
    // a side that fails at it shows.
    EXPECT_EQ(step.text.empty(), std::isfinite(step.value)) << token;
    if (!std::isfinite(step.value)) {
      EXPECT_EQ(step_text(step), postfix_number_text(*value)) << token;
    }
  }
}

TEST(PostfixProgram, RoundsNumbersToElevenSignificantDigits) {
  const struct {
    std::string_view token;
    double value;
  } cases[] = {
      {"0.333333333333333", 0.33333333333},
      {"12345.678901234", 12345.678901},
      {"99999999999", 99999999999.0},
      {"999999999999", 1e12},
      {"40.2000004", 40.2000004},
      {"0", 0.0},
      {"1e-320", 1e-320},  // below the normal range: still as read back
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written_number_step(c.token, *token_number_value(c.token)).value, c.value) << c.token;
  }
  EXPECT_TRUE(std::isinf(written_number_step("1.7976931348623157e308", DBL_MAX).value));
}

// A question may end the consultation (the input ends, the user leaves): the
// values pushed before it are on stackvalue then, as they would be had each
// step worked on the table.
TEST(PostfixProgram, StoresTheStackBeforeAVariableIsAsked) {
  FormulaSession session("7\n");
  EXPECT_THROW(session.formula("2 + x * y > 1"), EndOfInput);
  EXPECT_EQ(session.values_on_stack(), (std::vector<double>{7, 2}));
}

TEST(PostfixProgram, StartsFromTheValuesStackvalueHolds) {
  FormulaSession session;
  session.kb.stackvalue.add_front({5});
  EXPECT_EQ(evaluate_formula(session.kb, session.console, "2 + > 6"), 1.0);  // 5 + 2 > 6
  EXPECT_TRUE(session.values_on_stack().empty());

  session.kb.stackvalue.add_front({4});
  session.kb.stackvalue.add_front({3});
  EXPECT_EQ(session.side("+ 1"), 4);  // 3 + 1, the 4 below stays
  EXPECT_EQ(session.values_on_stack(), (std::vector<double>{4}));
}

}  // namespace
}  // namespace voq
