// Certainty arithmetic of a consultation: the sign a premise's polarity gives
// it, the reversibility factor, the contribution of one implication of each
// kind, and the combination of every contribution that bears on one node.
// Pure functions; an empty result means a text argument is not one they know.
#pragma once
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace voq {

// +1.0 for "pos", -1.0 for "neg"; empty for any other text.
std::optional<double> polarity_sign(std::string_view polarity);
// The signs of the first row of the polarity table that holds both texts;
// "dummy" as the second polarity gives 0.0.
std::optional<std::pair<double, double>> polarity_signs(std::string_view polarity1,
                                                        std::string_view polarity2);
// 1.0 for "r"; for "n" 1.0 when the value is 0.0 or more and 0.0 below it.
std::optional<double> reversibility_factor(std::string_view reversibility, double value);

double min_value(double a, double b);
double max_value(double a, double b);
double abs_value(double x);

// Contributions of one implication with rule certainty K. A zero result is
// always +0.0, so it is written 0 and never -0. Every operation that computes
// throws ConsultationStopped when certainties outside -1..+1 overflow.
std::optional<double> simple_contribution(std::string_view reversibility,
                                          std::string_view polarity1, double rule_certainty,
                                          double premise);
std::optional<double> and_contribution(std::string_view reversibility, std::string_view polarity1,
                                       double premise1, std::string_view polarity2, double premise2,
                                       double rule_certainty);
std::optional<double> or_contribution(std::string_view reversibility, std::string_view polarity1,
                                      double premise1, std::string_view polarity2, double premise2,
                                      double rule_certainty);
std::optional<double> formula_contribution(std::string_view reversibility,
                                           std::string_view polarity1, double formula_value,
                                           double rule_certainty);

// Two certainties as one. Opposite certainties of full strength give 0.0.
// Throws ConsultationStopped when certainties outside -1..+1 would divide by
// zero (opposite signs, the smaller magnitude exactly 1).
double combine_two(double x, double y);
// ((c1 with c2) with c3) and so on, in list order: with contributions of
// exactly +1 and -1 the order decides the result. Empty for an empty list; a
// single contribution is returned unchanged.
std::optional<double> combine_certainties(const std::vector<double>& contributions);
// The same over contributions held elsewhere, such as the evaluator's stack.
std::optional<double> combined_certainty(std::span<const double> contributions);

}  // namespace voq
