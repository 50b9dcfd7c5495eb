// Certainty arithmetic, evaluated in the order written in double precision.
#include "infer/certainty.h"

#include <cmath>
#include <string>

#include "infer/consultation_stopped.h"
#include "kb/vocabulary.h"
#include "text/number_text.h"

namespace voq {

// Sums, differences, quotients and products in this code all pass through checked, which calls
// this when a result is infinite or not a number; the message names the two operands, since the
// result itself could not be shown.
void certainty_arithmetic::too_large(double a, double b) {
  throw ConsultationStopped("The certainties " + number_text(a) + " and " + number_text(b) +
                            " cannot be combined: the result is too large.");
}

namespace {

using certainty_arithmetic::checked;
using certainty_arithmetic::product;

double sum(double a, double b) {
  return checked(a + b, a, b);
}
double difference(double a, double b) {
  return checked(a - b, a, b);
}
double quotient(double a, double b) {
  return checked(a / b, a, b);
}

}  // namespace

double abs_value(double x) {
  // Catches -0.0 as well, so zero of either sign comes back as +0.0.
  if (x == 0.0) return 0.0;
  if (x > 0.0) return x;
  return difference(0.0, x);
}

ContributionSteps formula_contribution_steps(Text reversibility, Text polarity1,
                                             double formula_value, double rule_certainty) {
  ContributionSteps steps;
  const auto sign = polarity_sign(polarity1);
  if (!sign) {
    steps.fault = ContributionSteps::Fault::polarity;
    return steps;
  }
  steps.signs[0] = *sign;
  steps.signed_premises[0] = product(formula_value, *sign);
  // The sign is applied before the reversibility test, unlike in the simple kind: value 0.5 with
  // "neg" and "n" tests -0.5, so the factor and the contribution are 0.
  steps.tested = steps.signed_premises[0];
  const auto factor = reversibility_factor(reversibility, steps.tested);
  if (!factor) {
    steps.fault = ContributionSteps::Fault::reversibility;
    return steps;
  }
  steps.factor = *factor;
  steps.contribution = product(product(steps.tested, rule_certainty), *factor);
  return steps;
}

double combine_two(double x, double y) {
  // Full-strength opposites cancel before the general case could divide by zero.
  if (x == -1.0 && y == +1.0) return 0.0;
  if (x == +1.0 && y == -1.0) return 0.0;
  if (x >= 0.0 && y >= 0.0) return difference(sum(x, y), product(x, y));
  // The product of two negatives is positive, so adding it keeps the result above -1: -0.6 and
  // -0.5 give -1.1 + 0.3 = -0.8.
  if (x < 0.0 && y < 0.0) return sum(sum(x, y), product(x, y));
  // Opposite signs, or zero with a negative: 0.8 and -0.5 give 0.3 / (1 - 0.5) = 0.6.
  const double denominator = difference(1.0, min_value(abs_value(x), abs_value(y)));
  if (denominator == 0.0)
    throw ConsultationStopped("The certainties " + number_text(x) + " and " + number_text(y) +
                              " cannot be combined: that would divide by zero.");
  return quotient(sum(x, y), denominator);
}

std::optional<double> combine_certainties(const std::vector<double>& contributions) {
  return combined_certainty(contributions);
}

}  // namespace voq
