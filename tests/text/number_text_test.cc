// Name texts and the one text form of reals, both ways.
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace voq {
namespace {

// The value is rounded to eleven significant digits first and the form chosen afterwards: fixed
// from 1e-10 to below 1e9, exponent outside. So 999999999.9999 becomes 1000000000 and is written
// "1.E+09", while 999999999.5 already fits in ten digits and stays fixed. The exponent form keeps
// its point even with no decimals, and its exponent has at least two digits.
TEST(NumberText, WritesElevenSignificantDigitsInFixedOrExponentForm) {
  const struct {
    const char* name;
    double value;
    std::string_view text;
  } cases[] = {
      {"one", 1.0, "1"},
      {"minus one", -1.0, "-1"},
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "0"},
      {"0.8", 0.8, "0.8"},
      {"0.875", 0.875, "0.875"},
      {"a third", 1.0 / 3.0, "0.33333333333"},
      {"1234.5", 1234.5, "1234.5"},
      {"0.05", 0.05, "0.05"},
      {"1.5e10", 1.5e10, "1.5E+10"},
      {"2.5e9", 2.5e9, "2.5E+09"},
      {"1e9", 1e9, "1.E+09"},
      {"1e-11", 1e-11, "1.E-11"},
      {"cut to eleven digits", 12345.678901234, "12345.678901"},
      {"smallest fixed", 1e-10, "0.0000000001"},
      {"largest fixed", 999999999.0, "999999999"},
      {"just below 1e9", 999999999.5, "999999999.5"},
      {"hundred million", 1e8, "100000000"},
      {"rounds up at the eleventh digit", 0.123456789016, "0.12345678902"},
      {"rounds down at the eleventh digit", 2.00000000004, "2"},
      {"rounding reaches the tenth decimal", 2.00000000006, "2.0000000001"},
      {"carry into 1e9 takes the exponent form", 999999999.9999, "1.E+09"},
      {"carry into 1e-10 takes the fixed form", 9.9999999999999e-11, "0.0000000001"},
      {"carry in the fixed form", 9.99999999999e5, "1000000"},
      {"many digits in exponent form", 12345678901234.0, "1.2345678901E+13"},
      {"three-digit exponent", 1e100, "1.E+100"},
      {"tiny", 2.5e-300, "2.5E-300"},
      {"negative fraction", -0.05, "-0.05"},
      {"negative exponent form", -1.5e10, "-1.5E+10"},
      {"negative small", -1e-11, "-1.E-11"},
      {"negative third", -1.0 / 3.0, "-0.33333333333"},
      {"negative fixed boundary", -1e-10, "-0.0000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.name;
}

// Values whose shortest digits are more or fewer than eleven, the tie of an
// exact binary fraction, and subnormal values, whose shortest digits are too
// few to be their rounding.
TEST(NumberText, RoundsEveryValueToElevenDigitsAsTheDecimalExpansionGives) {
  // The shortest text that identifies denorm_min is 5e-324, yet its expansion begins 4.9406564584,
  // and those are the digits wanted. 99999999999.5 lies halfway between two eleven-digit values;
  // the even one is 100000000000, so the carry runs through every digit.
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {0.1 + 0.2, "0.3"},
      {std::ldexp(1.0, -16), "0.000015258789062"},  // 1.52587890625e-05, a tie: to even
      {123456789012.0, "1.2345678901E+11"},
      {0.12345678905, "0.12345678905"},
      {99999999999.5, "1.E+11"},
      {1e21 / 3, "3.3333333333E+20"},
      {std::numeric_limits<double>::min(), "2.2250738585E-308"},
      {std::numeric_limits<double>::denorm_min(), "4.9406564584E-324"},
      {2 * std::numeric_limits<double>::denorm_min(), "9.8813129168E-324"},
      {-2 * std::numeric_limits<double>::denorm_min(), "-9.8813129168E-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

// Blanks around the number are skipped, and digits may be absent on one side of the point. The
// comparison is exact, so the result must be the same real as the compiler's literal.
TEST(NumberValue, ReadsWhatUsersType) {
  const struct {
    std::string_view text;
    double value;
  } cases[] = {{" -0.25 ", -0.25},
               {"2", 2.0},
               {"1e3", 1000.0},
               {"5.", 5.0},
               {".5", 0.5},
               {"-.5", -0.5},
               {"1E3", 1000.0},
               {"1.5e-3", 0.0015},
               {"2e+2", 200.0},
               {"  7  ", 7.0},
               {"007", 7.0},
               {"1e-400", 0.0},
               {"0.33333333333", 0.33333333333}};
  for (const auto& c : cases) EXPECT_EQ(number_value(c.text), c.value) << c.text;
  // Too large a number is not refused but becomes infinity, just as "1e-400" above becomes 0.
  EXPECT_EQ(number_value("1e400"), std::numeric_limits<double>::infinity());
  // Since -0.0 equals 0.0, only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(*number_value("-0")));
}

// Just past the largest real and around the smallest: what the nearest real
// or the rounding to zero or infinity gives.
TEST(NumberValue, ReadsTheEdgesOfTheRangeOfReals) {
  // The largest real is about 1.7976931348623157e308, and the halfway point to the next step lies
  // just above ...3158e308: that text rounds down to the largest real, ...3159e308 to infinity.
  EXPECT_EQ(number_value("1.7976931348623158e308"), std::numeric_limits<double>::max());
  EXPECT_EQ(number_value("1.7976931348623159e308"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(number_value("-1.7976931348623159e308"), -std::numeric_limits<double>::infinity());
  // denorm_min is about 4.94e-324, so half of it is 2.47e-324: 3e-324 rounds up to it and 2e-324
  // down to zero.
  EXPECT_EQ(number_value("3e-324"), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(number_value("2e-324"), 0.0);
}

// A plus sign is accepted in the exponent ("2e+2") but not in front, and blanks may surround a
// number but tabs may not. The word "inf" is refused although "1e400" gives infinity.
TEST(NumberValue, RefusesAnythingElse) {
  for (std::string_view text : {"+5", "5 kg", "0,5", "", "   ", ".", "-", "e5", "1e", "1e+", "--1",
                                "\t1", "1\t", "1 2", "1.2.3", "1e2.5", "0x10", "inf"})
    EXPECT_FALSE(number_value(text).has_value()) << '"' << text << '"';
}

// Texts are compared, not values, because digits past the eleventh are lost: 1/3 reads back as
// 0.33333333333, a different real with the same text.
TEST(NumberValue, ReadsBackEveryNumberText) {
  for (double value : {1.0 / 3.0, -1234.5, 1e-11, 2.5e9, 0.875, 1e100})
    EXPECT_EQ(number_text(*number_value(number_text(value))), number_text(value)) << value;
}

TEST(NameText, AcceptsLettersDigitsAndUnderscoresAfterALetter) {
  // The literals are split because a hex escape takes in every hex digit that follows: "\x81ber"
  // would swallow the b and the e. Bytes 81 and 9A, ü and Ü in code page 437, count as letters; E1
  // below does not, not even after a letter.
  for (std::string_view text : {"x", "a_1", "Weight",
                                "\x81"
                                "ber",
                                "\x9A"
                                "ber_2",
                                "z9_"})
    EXPECT_TRUE(is_name_text(text)) << text;
  for (std::string_view text : {"_a", "2x", "total cost", "", "a-b", "a.", "\xE1", "a\xE1"})
    EXPECT_FALSE(is_name_text(text)) << text;
}

}  // namespace
}  // namespace voq
