/*
 * Checks that results survive being written as text and read back, and that two lists of results
 * are compared correctly. result_lines writes the text, read_expected turns it into results or an
 * error that names its second argument, and result_differences returns one message per
 * disagreement, none meaning agreement.
 */
#include "shell/expected_results.h"

#include <gtest/gtest.h>

namespace voq {
namespace {

TEST(ExpectedResults, WritesOneLinePerResultInResultOrder) {
  // A third is cut to eleven digits, and negative zero loses its sign.
  EXPECT_EQ(result_lines({{"flu", 0.8}, {"cold", 1.0 / 3}, {"none", -0.0}}),
            "flu\t0.8\ncold\t0.33333333333\nnone\t0\n");
}

TEST(ExpectedResults, AgreesWithinTheTolerance) {
  // The comment and the empty line are skipped, while the two flu lines stay separate results.
  const auto expected = read_expected("# flu\nflu\t0.33333333333\n\nflu\t1\n", "e");
  ASSERT_TRUE(expected.results) << expected.error;
  EXPECT_TRUE(result_differences(*expected.results, {{"flu", 1.0 / 3}, {"flu", 1}}).empty());
}

TEST(ExpectedResults, ResultsAgreeWithTheLinesWrittenOfThem) {
  // Several of these values lose digits when written, so the comparison must accept the rounding.
  const std::vector<ResultLine> results = {
      {"large", 12345.678901234}, {"tiny", 2.0 / 3 * 1e-12}, {"noisy", 0.8799999999999999},
      {"third", -1.0 / 3},        {"huge", 1e20 / 3},        {"zero", -0.0}};
  const auto expected = read_expected(result_lines(results), "e");
  ASSERT_TRUE(expected.results) << expected.error;
  EXPECT_EQ(result_differences(*expected.results, results), std::vector<std::string>{});
}

TEST(ExpectedResults, ReportsMissingExtraAndDrifting) {
  // One actual b can match only one of the two expected, so the other is missing.
  const std::vector<ResultLine> expected = {{"a", 0.5}, {"b", 1}, {"b", 1}};
  const std::vector<ResultLine> actual = {{"a", 0.5000001}, {"b", 1}, {"c", -1}};
  EXPECT_EQ(result_differences(expected, actual),
            (std::vector<std::string>{"differs: a expected 0.5, got 0.5000001", "missing: b\t1",
                                      "extra: c\t-1"}));
}

TEST(ExpectedResults, NamesTheLineThatIsNotAResult) {
  // The last two are well-formed numbers too large for a double, and are refused like a word.
  for (std::string_view certainty : {"maybe", "1E999", "-0.1E4444"}) {
    const auto expected = read_expected("a\t1\nb\t" + std::string(certainty) + "\n", "car.expect");
    EXPECT_FALSE(expected.results) << certainty;
    EXPECT_EQ(expected.error, "car.expect, line 2: expected HYPOTHESIS<TAB>CERTAINTY") << certainty;
  }
}

}  // namespace
}  // namespace voq
