// Certainty arithmetic: contributions of each kind and their combination.
#include "infer/certainty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "infer/consultation_stopped.h"
#include "text/number_text.h"

namespace voq {
namespace {

TEST(Certainty, CombinesTwoCertaintiesCaseByCase) {
  // Equal signs: 0.6 + 0.5 * (1 - 0.6) = 0.8. Opposite signs: the sum is divided by 1 minus the
  // smaller magnitude, so 0.6 with -0.5 gives 0.1 / 0.5 = 0.2. That would be 0 / 0 for 1 with -1,
  // where the result is 0.
  const struct {
    double x, y, combined;
  } cases[] = {
      {0.6, 0.5, 0.8},  {-0.6, -0.5, -0.8}, {0.6, -0.5, 0.2}, {0.0, -0.5, -0.5},
      {1.0, -0.5, 1.0}, {-1.0, 0.5, -1.0},  {1.0, -1.0, 0.0}, {-1.0, 1.0, 0.0},
      {1.0, 1.0, 1.0},  {-1.0, -1.0, -1.0}, {-0.5, 0.6, 0.2}, {0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(combine_two(c.x, c.y), c.combined, 1e-12) << c.x << " with " << c.y;
    // The same pair the other way round: the order of two values must not matter, though it does
    // for a list.
    EXPECT_NEAR(combine_two(c.y, c.x), c.combined, 1e-12) << c.y << " with " << c.x;
  }
}

TEST(Certainty, CombinesAListInItsOrder) {
  // The list is folded from the left, so order counts. In {1, -1, 0.5} the first two cancel to 0
  // and 0.5 remains; in {1, 0.5, -1} the first two give 1, which -1 then cancels. A single value
  // passes unchanged, even 1.5.
  const struct {
    std::vector<double> contributions;
    double combined;
  } cases[] = {
      {{0.5, 0.5, 0.5}, 0.875},
      {{0.7}, 0.7},
      {{1.5}, 1.5},
      {{1.0, -1.0, 0.5}, 0.5},
      {{1.0, 0.5, -1.0}, 0.0},
      {{1.0, -0.9, -1.0}, 0.0},
      {{1.0, -1.0, -0.9}, -0.9},
  };
  for (const auto& c : cases) {
    const auto combined = combine_certainties(c.contributions);
    // ASSERT ends the test here, because reading an empty optional below would be undefined.
    ASSERT_TRUE(combined.has_value());
    EXPECT_NEAR(*combined, c.combined, 1e-12) << testing::PrintToString(c.contributions);
  }
  // No contributions at all give no value, which is different from a certainty of 0.
  EXPECT_FALSE(combine_certainties({}).has_value());
}

TEST(Certainty, GivesTheContributionOfEachKind) {
  // With "n" a negative value contributes 0, but the kinds test different values. The simple kind
  // looks at the premise before its polarity: "neg" with -0.5 gives 0. The formula kind looks
  // after it: "neg" turns -1 into 1, and the contribution is 0.9. The and kind looks at the merged
  // value, here the minimum of 0.9 and -0.3.
  const struct {
    std::string name;
    std::optional<double> contribution;
    double expected;
  } cases[] = {
      {"simple r pos P=-0.5", simple_contribution_steps("r", "pos", 0.8, -0.5).contribution, -0.4},
      {"simple n pos P=-0.5", simple_contribution_steps("n", "pos", 0.8, -0.5).contribution, 0.0},
      {"simple r neg P=-0.5", simple_contribution_steps("r", "neg", 0.8, -0.5).contribution, 0.4},
      {"simple n neg P=-0.5 (test on P itself)",
       simple_contribution_steps("n", "neg", 0.8, -0.5).contribution, 0.0},
      {"simple n neg P=+0.5", simple_contribution_steps("n", "neg", 0.8, 0.5).contribution, -0.4},
      {"and pos/neg n", and_contribution_steps("n", "pos", 0.9, "neg", 0.3, 1.0).contribution, 0.0},
      {"and pos/neg r", and_contribution_steps("r", "pos", 0.9, "neg", 0.3, 1.0).contribution,
       -0.3},
      {"or pos/pos n", or_contribution_steps("n", "pos", -0.2, "pos", 0.6, 0.5).contribution, 0.3},
      {"formula neg V=-1 n", formula_contribution_steps("n", "neg", -1.0, 0.9).contribution, 0.9},
      {"formula pos V=-1 r", formula_contribution_steps("r", "pos", -1.0, 0.9).contribution, -0.9},
      {"and with polarity2 dummy uses 0 x P2",
       and_contribution_steps("r", "pos", 0.9, "dummy", 0.7, 1.0).contribution, 0.0},
      {"rule certainty outside the range",
       simple_contribution_steps("r", "pos", 1.5, 1.0).contribution, 1.5},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.contribution.has_value()) << c.name;
    EXPECT_NEAR(*c.contribution, c.expected, 1e-12) << c.name;
  }
}

TEST(Certainty, RefusesTextsItDoesNotKnow) {
  // Texts must match exactly, in case and in trailing blanks, and an unknown one gives an empty
  // optional rather than 0, which would pass for a real contribution.
  EXPECT_FALSE(reversibility_factor("R", 0.5).has_value());
  EXPECT_FALSE(reversibility_factor("", 0.5).has_value());
  EXPECT_FALSE(polarity_sign("dummy").has_value());
  EXPECT_FALSE(polarity_sign("POS").has_value());
  // "dummy" is accepted as the second polarity only, where it stands for the factor 0; in first
  // place it is unknown.
  EXPECT_FALSE(polarity_signs("dummy", "pos").has_value());
  EXPECT_FALSE(simple_contribution_steps("R", "pos", 0.8, 0.5).contribution.has_value());
  EXPECT_FALSE(simple_contribution_steps("r", "Neg", 0.8, 0.5).contribution.has_value());
  EXPECT_FALSE(and_contribution_steps("r", "pos", 0.5, "neg ", 0.5, 1.0).contribution.has_value());
  EXPECT_FALSE(or_contribution_steps("x", "pos", 0.5, "pos", 0.5, 1.0).contribution.has_value());
  EXPECT_FALSE(formula_contribution_steps("r", "dummy", 1.0, 1.0).contribution.has_value());
}

TEST(Certainty, SearchesThePolarityTableFrontToEnd) {
  EXPECT_EQ(polarity_signs("pos", "dummy"), std::pair(1.0, 0.0));
  EXPECT_EQ(polarity_signs("neg", "dummy"), std::pair(-1.0, 0.0));
  EXPECT_EQ(polarity_signs("neg", "pos"), std::pair(-1.0, 1.0));
  EXPECT_EQ(polarity_sign("neg"), -1.0);
  // -0.0 is not less than 0, so it counts as not negative and keeps the factor 1.
  EXPECT_EQ(reversibility_factor("n", -0.0), 1.0);
  EXPECT_EQ(reversibility_factor("n", -0.1), 0.0);
}

// A zero result is +0.0 however it arises, so it is written 0 and not -0.
TEST(Certainty, NeverProducesANegativeZero) {
  // IEEE arithmetic gives -0.0 for products such as -0.8 * 0.0 and for the sum of two negative
  // zeros, so these cases reach zero by such paths.
  const struct {
    std::string name;
    double value;
  } cases[] = {
      {"simple r pos, premise 0", *simple_contribution_steps("r", "pos", -0.8, 0.0).contribution},
      {"simple n neg, negative premise",
       *simple_contribution_steps("n", "neg", 0.8, -0.5).contribution},
      {"simple r neg, premise -0", *simple_contribution_steps("r", "neg", 0.8, -0.0).contribution},
      {"and n, negative merged value",
       *and_contribution_steps("n", "pos", -0.5, "pos", 0.5, 0.8).contribution},
      {"and r, rule certainty 0",
       *and_contribution_steps("r", "pos", -0.5, "pos", 0.5, 0.0).contribution},
      {"formula n, false", *formula_contribution_steps("n", "pos", -1.0, 0.8).contribution},
      {"formula r, rule certainty -0",
       *formula_contribution_steps("r", "pos", 1.0, -0.0).contribution},
      {"combine -0.5 with 0.5", combine_two(-0.5, 0.5)},
      {"combine -0 with -0", combine_two(-0.0, -0.0)},
      {"combine -1 with +1", combine_two(-1.0, 1.0)},
      {"abs of -0", abs_value(-0.0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value, 0.0) << c.name;
    // -0.0 == 0.0 holds, so the comparison above cannot tell the two apart; the sign bit can.
    EXPECT_FALSE(std::signbit(c.value)) << c.name;
    EXPECT_EQ(number_text(c.value), "0") << c.name;
  }
}

TEST(Certainty, PicksMinimumMaximumAndMagnitude) {
  // The result is one of the operands, unrounded, so exact comparison is right here.
  EXPECT_EQ(min_value(0.9, -0.3), -0.3);
  EXPECT_EQ(max_value(-0.2, 0.6), 0.6);
  EXPECT_EQ(abs_value(-0.4), 0.4);
  EXPECT_EQ(abs_value(0.4), 0.4);
}

// Opposite signs with the smaller magnitude exactly 1 would divide by zero;
// the consultation stops instead of producing an infinity.
TEST(Certainty, StopsTheConsultationForADivisionByZero) {
  // In each pair the smaller magnitude is 1, so the divisor 1 - 1 is 0 while the sum is not; 1
  // with -1 is different and gives 0.
  for (auto [x, y] : {std::pair(1.5, -1.0), std::pair(-1.0, 1.5), std::pair(-2.0, 1.0)}) {
    // Caught by hand and not with EXPECT_THROW because the message is checked too: it names the
    // values in the order they were passed.
    try {
      combine_two(x, y);
      ADD_FAILURE() << x << " with " << y << " combined";
    } catch (const ConsultationStopped& stop) {
      EXPECT_EQ(std::string(stop.what()), "The certainties " + number_text(x) + " and " +
                                              number_text(y) +
                                              " cannot be combined: that would divide by zero.");
    }
  }
  // 0.5 and 1.5 first combine to 0.5 + 1.5 * 0.5 = 1.25, and it is that result which cannot be
  // combined with -1.
  EXPECT_THROW(combine_certainties({0.5, 1.5, -1.0}), ConsultationStopped);
}

// Certainties far outside -1..+1 can overflow; an infinite certainty would be
// shown and saved as a text that no rule file reader takes back.
TEST(Certainty, StopsTheConsultationWhenArithmeticOverflows) {
  // A double ends near 1.8e308, so 1e200 * 1e200 overflows, and 1e308 * 10 is infinite before the
  // call. In the last case the divisor is about 1.1e-16, which lifts 1e300 past the limit.
  const struct {
    std::string name;
    // Wrapped in functions so that the exception comes inside the try block below and not while
    // the table is being built.
    std::function<void()> compute;
  } cases[] = {
      {"simple contribution",
       [] { simple_contribution_steps("r", "pos", 1e200, 1e200).contribution; }},
      {"and contribution",
       [] { and_contribution_steps("r", "pos", 1e200, "pos", 1e200, 1e200).contribution; }},
      {"formula contribution",
       [] { formula_contribution_steps("r", "pos", 1.0, 1e308 * 10).contribution; }},
      {"combine two positives", [] { combine_two(1e200, 1e200); }},
      {"combine two negatives", [] { combine_two(-1e200, -1e200); }},
      {"combine opposite signs", [] { combine_two(-1e300, 0.9999999999999999); }},
  };
  for (const auto& c : cases) {
    try {
      c.compute();
      ADD_FAILURE() << c.name << " computed";
    } catch (const ConsultationStopped& stop) {
      EXPECT_NE(std::string(stop.what()).find("too large"), std::string::npos) << c.name;
    }
  }
}

}  // namespace
}  // namespace voq
