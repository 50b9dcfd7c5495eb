// Certainty arithmetic of a consultation: the sign a premise's polarity gives
// it, the reversibility factor, the contribution of one implication of each
// kind, and the combination of every contribution that bears on one node.
// Pure functions; an empty result means a text argument is not one they know.
// The texts are compared by id: the vocabulary has fixed ids.
#pragma once
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "kb/text.h"
#include "kb/vocabulary.h"

namespace voq {

// +1.0 for "pos", -1.0 for "neg"; empty for any other text.
inline std::optional<double> polarity_sign(Text polarity);
// The signs of the first row of the polarity table that holds both texts;
// "dummy" as the second polarity gives 0.0.
inline std::optional<std::pair<double, double>> polarity_signs(Text polarity1, Text polarity2);
// 1.0 for "r"; for "n" 1.0 when the value is 0.0 or more and 0.0 below it.
inline std::optional<double> reversibility_factor(Text reversibility, double value);

inline double min_value(double a, double b);
inline double max_value(double a, double b);
double abs_value(double x);

// The values one contribution is computed from, each as the computation made
// it: simple ((S x K) x P) x F, AND and OR (M x K) x F with M the smaller or
// larger of the signed premises, formula (T x K) x F with T = V x S.
struct ContributionSteps {
  enum class Fault { none, polarity, reversibility };
  double signs[2] = {};                // the polarity signs; 0.0 where a kind has no premise 2
  double signed_premises[2] = {};      // sign x premise: AND and OR both, formula the first
  double tested = 0.0;                 // the value the reversibility test looks at
  double factor = 0.0;                 // the reversibility factor
  std::optional<double> contribution;  // empty when the fault says which text is unknown
  Fault fault = Fault::none;
};

// Contributions of one implication with rule certainty K. A zero result is
// always +0.0, so it is written 0 and never -0. Every operation that computes
// throws ConsultationStopped when certainties outside -1..+1 overflow. The
// steps hold the values the contribution was computed from as well.
inline ContributionSteps simple_contribution_steps(Text reversibility, Text polarity1,
                                                   double rule_certainty, double premise);
inline ContributionSteps and_contribution_steps(Text reversibility, Text polarity1, double premise1,
                                                Text polarity2, double premise2,
                                                double rule_certainty);
inline ContributionSteps or_contribution_steps(Text reversibility, Text polarity1, double premise1,
                                               Text polarity2, double premise2,
                                               double rule_certainty);
ContributionSteps formula_contribution_steps(Text reversibility, Text polarity1,
                                             double formula_value, double rule_certainty);

namespace certainty_arithmetic {
// Throws ConsultationStopped: the certainties are too large to combine.
[[noreturn]] void too_large(double a, double b);
// A zero that comes out of a product, quotient or sum is +0.0 whatever the
// signs of the operands, so results never show as "-0". Certainties far
// outside -1..+1 can overflow: an infinite certainty could be neither shown
// nor saved as a number, so the consultation stops instead.
inline double checked(double value, double a, double b) {
  if (!std::isfinite(value)) too_large(a, b);
  return value == 0.0 ? 0.0 : value;
}
inline double product(double a, double b) {
  return checked(a * b, a, b);
}
}  // namespace certainty_arithmetic

// Defined here, as every application of an implication computes them.
inline std::optional<double> polarity_sign(Text polarity) {
  if (polarity == positive) return +1.0;
  if (polarity == negative) return -1.0;
  return std::nullopt;
}
inline std::optional<double> reversibility_factor(Text reversibility, double value) {
  if (reversibility == reversible) return 1.0;
  if (reversibility != not_reversible) return std::nullopt;
  // -0.0 >= 0.0 holds, so a negative zero passes like a zero.
  if (value >= 0.0) return 1.0;
  if (value < 0.0) return 0.0;
  return std::nullopt;  // not a number: neither side of zero
}
inline ContributionSteps simple_contribution_steps(Text reversibility, Text polarity1,
                                                   double rule_certainty, double premise) {
  using certainty_arithmetic::product;
  // The reversibility test looks at the premise itself, before NOT applies.
  // Every path returns steps itself, so that it is made where the caller
  // keeps it instead of copied there.
  ContributionSteps steps;
  steps.tested = premise;
  const auto factor = reversibility_factor(reversibility, premise);
  if (!factor) {
    steps.fault = ContributionSteps::Fault::reversibility;
    return steps;
  }
  steps.factor = *factor;
  const auto sign = polarity_sign(polarity1);
  if (!sign) {
    steps.fault = ContributionSteps::Fault::polarity;
    return steps;
  }
  steps.signs[0] = *sign;
  steps.contribution = product(product(product(*sign, rule_certainty), premise), *factor);
  return steps;
}

// The signs of the first row of the polarity table that holds both texts:
// (pos, dummy), (neg, dummy), (pos, pos), (pos, neg), (neg, pos), (neg, neg).
inline std::optional<std::pair<double, double>> polarity_signs(Text polarity1, Text polarity2) {
  const std::optional<double> first = polarity_sign(polarity1);
  if (!first) return std::nullopt;
  if (polarity2 == dummy) return std::pair{*first, 0.0};
  const std::optional<double> second = polarity_sign(polarity2);
  if (!second) return std::nullopt;
  return std::pair{*first, *second};
}

inline double min_value(double a, double b) {
  return b <= a ? b : a;
}
inline double max_value(double a, double b) {
  return b >= a ? b : a;
}

namespace certainty_arithmetic {
// AND and OR differ only in how the two signed premises are merged.
template <class Choose>
ContributionSteps two_premise_steps(Choose choose, Text reversibility, Text polarity1,
                                    double premise1, Text polarity2, double premise2,
                                    double rule_certainty) {
  ContributionSteps steps;  // returned on every path, as in simple_contribution_steps
  const auto signs = polarity_signs(polarity1, polarity2);
  if (!signs) {
    steps.fault = ContributionSteps::Fault::polarity;
    return steps;
  }
  steps.signs[0] = signs->first;
  steps.signs[1] = signs->second;
  steps.signed_premises[0] = product(signs->first, premise1);
  steps.signed_premises[1] = product(signs->second, premise2);
  steps.tested = choose(steps.signed_premises[0], steps.signed_premises[1]);
  const auto factor = reversibility_factor(reversibility, steps.tested);
  if (!factor) {
    steps.fault = ContributionSteps::Fault::reversibility;
    return steps;
  }
  steps.factor = *factor;
  steps.contribution = product(product(steps.tested, rule_certainty), *factor);
  return steps;
}
}  // namespace certainty_arithmetic

inline ContributionSteps and_contribution_steps(Text reversibility, Text polarity1, double premise1,
                                                Text polarity2, double premise2,
                                                double rule_certainty) {
  return certainty_arithmetic::two_premise_steps(min_value, reversibility, polarity1, premise1,
                                                 polarity2, premise2, rule_certainty);
}
inline ContributionSteps or_contribution_steps(Text reversibility, Text polarity1, double premise1,
                                               Text polarity2, double premise2,
                                               double rule_certainty) {
  return certainty_arithmetic::two_premise_steps(max_value, reversibility, polarity1, premise1,
                                                 polarity2, premise2, rule_certainty);
}

// Two certainties as one. Opposite certainties of full strength give 0.0.
// Throws ConsultationStopped when certainties outside -1..+1 would divide by
// zero (opposite signs, the smaller magnitude exactly 1).
double combine_two(double x, double y);
// ((c1 with c2) with c3) and so on, in list order: with contributions of
// exactly +1 and -1 the order decides the result. Empty for an empty list; a
// single contribution is returned unchanged.
std::optional<double> combine_certainties(const std::vector<double>& contributions);
// The same over contributions held elsewhere, such as the evaluator's stack.
inline std::optional<double> combined_certainty(std::span<const double> contributions);
// The same, telling each combination step to step(so far, next, result).
template <class Step>
std::optional<double> combined_certainty(std::span<const double> contributions, Step&& step) {
  if (contributions.empty()) return std::nullopt;
  double combined = contributions.front();
  for (std::size_t next = 1; next < contributions.size(); ++next) {
    const double result = combine_two(combined, contributions[next]);
    step(combined, contributions[next], result);
    combined = result;
  }
  return combined;
}

// Most nodes have a single contribution, which needs no combining.
inline std::optional<double> combined_certainty(std::span<const double> contributions) {
  if (contributions.size() == 1) return contributions.front();
  return combined_certainty(contributions, [](double, double, double) {});
}

}  // namespace voq
