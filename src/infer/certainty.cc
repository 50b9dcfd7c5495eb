// Certainty arithmetic, evaluated in the order written in double precision.
#include "infer/certainty.h"

#include <cmath>
#include <string>

#include "infer/consultation_stopped.h"
#include "kb/vocabulary.h"
#include "text/number_text.h"

namespace voq {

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

struct PolarityRow {
  Text polarity_a;
  double sign_a;
  Text polarity_b;
  double sign_b;
};

// Searched front to end; the first row holding both texts gives the signs.
constexpr PolarityRow polarity_table[] = {
    {positive, +1.0, dummy, 0.0},     {negative, -1.0, dummy, 0.0},
    {positive, +1.0, positive, +1.0}, {positive, +1.0, negative, -1.0},
    {negative, -1.0, positive, +1.0}, {negative, -1.0, negative, -1.0},
};

using Choose = double (*)(double, double);

ContributionSteps failed(ContributionSteps steps, ContributionSteps::Fault fault) {
  steps.fault = fault;
  return steps;
}

// AND and OR differ only in how the two signed premises are merged.
ContributionSteps two_premise_steps(Choose choose, Text reversibility, Text polarity1,
                                    double premise1, Text polarity2, double premise2,
                                    double rule_certainty) {
  ContributionSteps steps;
  const auto signs = polarity_signs(polarity1, polarity2);
  if (!signs) return failed(steps, ContributionSteps::Fault::polarity);
  steps.signs[0] = signs->first;
  steps.signs[1] = signs->second;
  steps.signed_premises[0] = product(signs->first, premise1);
  steps.signed_premises[1] = product(signs->second, premise2);
  steps.tested = choose(steps.signed_premises[0], steps.signed_premises[1]);
  const auto factor = reversibility_factor(reversibility, steps.tested);
  if (!factor) return failed(steps, ContributionSteps::Fault::reversibility);
  steps.factor = *factor;
  steps.contribution = product(product(steps.tested, rule_certainty), *factor);
  return steps;
}

}  // namespace

std::optional<std::pair<double, double>> polarity_signs(Text polarity1, Text polarity2) {
  for (const PolarityRow& row : polarity_table)
    if (row.polarity_a == polarity1 && row.polarity_b == polarity2)
      return std::pair{row.sign_a, row.sign_b};
  return std::nullopt;
}

double min_value(double a, double b) {
  return b <= a ? b : a;
}
double max_value(double a, double b) {
  return b >= a ? b : a;
}

double abs_value(double x) {
  if (x == 0.0) return 0.0;
  if (x > 0.0) return x;
  return difference(0.0, x);
}

ContributionSteps and_contribution_steps(Text reversibility, Text polarity1, double premise1,
                                         Text polarity2, double premise2, double rule_certainty) {
  return two_premise_steps(min_value, reversibility, polarity1, premise1, polarity2, premise2,
                           rule_certainty);
}

ContributionSteps or_contribution_steps(Text reversibility, Text polarity1, double premise1,
                                        Text polarity2, double premise2, double rule_certainty) {
  return two_premise_steps(max_value, reversibility, polarity1, premise1, polarity2, premise2,
                           rule_certainty);
}

ContributionSteps formula_contribution_steps(Text reversibility, Text polarity1,
                                             double formula_value, double rule_certainty) {
  ContributionSteps steps;
  const auto sign = polarity_sign(polarity1);
  if (!sign) return failed(steps, ContributionSteps::Fault::polarity);
  steps.signs[0] = *sign;
  steps.signed_premises[0] = product(formula_value, *sign);
  steps.tested = steps.signed_premises[0];
  const auto factor = reversibility_factor(reversibility, steps.tested);
  if (!factor) return failed(steps, ContributionSteps::Fault::reversibility);
  steps.factor = *factor;
  steps.contribution = product(product(steps.tested, rule_certainty), *factor);
  return steps;
}

double combine_two(double x, double y) {
  // Full-strength opposites cancel before the general case could divide by zero.
  if (x == -1.0 && y == +1.0) return 0.0;
  if (x == +1.0 && y == -1.0) return 0.0;
  if (x >= 0.0 && y >= 0.0) return difference(sum(x, y), product(x, y));
  if (x < 0.0 && y < 0.0) return sum(sum(x, y), product(x, y));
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
