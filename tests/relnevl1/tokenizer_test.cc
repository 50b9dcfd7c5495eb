// Token rules of formula texts.
#include "relnevl1/tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voq {
namespace {

// Cuts formula texts into tokens by feeding the rest after each token back in until none is found.
// The other tests build on the same token rules: joining tokens without blanks, giving each a
// class with its number or lower case name, and marking a minus that starts an operand. Letters
// follow code page 437, so bytes above 127 can belong to names.
std::vector<std::string> tokens_of(std::string_view text) {
  std::vector<std::string> tokens;
  for (auto token = next_token(text); token; token = next_token(token->rest))
    tokens.push_back(token->text);
  return tokens;
}

using Tokens = std::vector<std::string>;

TEST(Tokenizer, SplitsNamesNumbersAndSingleCharacters) {
  // After a small whole number, e+ is not taken as an exponent: 3e+4 gives four tokens, while 3e4,
  // 3E-4 and 1.5E+10 are one each. A point joins a number only between digits, and only once, so
  // 12.5.3 ends after 12.5. A sign in front is a token of its own.
  const struct {
    std::string_view text;
    Tokens tokens;
  } cases[] = {
      {"3e+4", {"3", "e", "+", "4"}},
      {"3e4", {"3e4"}},
      {"3E-4", {"3E-4"}},
      {"3e-x", {"3", "e", "-", "x"}},
      {"2.5E-3", {"2.5E-3"}},
      {"1.5E+10", {"1.5E+10"}},
      {"12.5.3", {"12.5", ".", "3"}},
      {"5.e3", {"5", ".", "e3"}},
      {".5", {".", "5"}},
      {"-5", {"-", "5"}},
      {"_a", {"_", "a"}},
      {"a_1", {"a_1"}},
      {"2x", {"2", "x"}},
      {"x2_y*3", {"x2_y", "*", "3"}},
      {"<=", {"<", "="}},
      {">=", {">", "="}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

TEST(Tokenizer, ReadsADigitRunAbove32767AsAWholeNumberText) {
  // From 32768 on, a whole number also accepts e+: 32767e+4 falls into four tokens, 32768e+4 is
  // one. Leading zeros do not change which side of that limit a number is on. Without digits after
  // the sign, e and + stay separate.
  const struct {
    std::string_view text;
    Tokens tokens;
  } cases[] = {
      {"40000", {"40000"}},
      {"32767e+4", {"32767", "e", "+", "4"}},
      {"32768e+4", {"32768e+4"}},
      {"40000.25e-2x", {"40000.25e-2", "x"}},
      {"000040000e+1", {"000040000e+1"}},
      {"99999999999999999999999e+", {"99999999999999999999999", "e", "+"}},
      {"40000.", {"40000", "."}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

TEST(Tokenizer, SkipsBlanksBeforeATokenAndKeepsThoseAfterIt) {
  auto token = next_token(" \t\n\v\f\rab  c");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->text, "ab");
  // Keeping the blanks in the rest is harmless to a caller that loops, because the next call skips
  // them.
  EXPECT_EQ(token->rest, "  c");
  EXPECT_EQ(tokens_of("total cost"), (Tokens{"total", "cost"}));
}

TEST(Tokenizer, FindsNoTokenInAnEmptyOrBlankText) {
  // All three functions must agree that a text of blanks holds nothing, or a loop over its tokens
  // would not end there.
  for (std::string_view text : {"", "   ", "\t\r\n"}) {
    EXPECT_FALSE(next_token(text)) << '"' << text << '"';
    EXPECT_FALSE(classify_token(text)) << '"' << text << '"';
    EXPECT_EQ(squeeze_blanks(text), "") << '"' << text << '"';
  }
}

TEST(Tokenizer, EndsTheTextAtAByteZero) {
  // The explicit length of 4 puts the zero byte and the b inside the view; without it the view
  // would already stop at the zero.
  EXPECT_EQ(tokens_of(std::string_view("a+\0b", 4)), (Tokens{"a", "+"}));
}

TEST(Tokenizer, TakesCodePage437LettersIntoNames) {
  // 142 and 132 are letters, 225 is not.
  EXPECT_EQ(tokens_of("\x8e\x84x\xe1y"), (Tokens{"\x8e\x84x", "\xe1", "y"}));
}

TEST(SqueezeBlanks, JoinsTheTokensWithNothingBetween) {
  // Blanks are lost even where they separate two tokens, so two names become one name and 1 000
  // becomes a thousand.
  const struct {
    std::string_view text, squeezed;
  } cases[] = {
      {"total cost", "totalcost"},
      {"1 000", "1000"},
      {"x < = 3", "x<=3"},
      {" weight / ( height * height ) ", "weight/(height*height)"},
  };
  for (const auto& c : cases) EXPECT_EQ(squeeze_blanks(c.text), c.squeezed) << c.text;
}

TEST(LowerCaseCopy, MapsEveryUpperCaseLetterToItsPartner) {
  EXPECT_EQ(lower_case_copy("AZaz09_+"), "azaz09_+");
  EXPECT_EQ(lower_case_copy("\x8e\x8f\x92\x99\x9a\x9d\x9e\xa5\xa7\xaa"),
            "\x84\x86\x91\x94\x81\x9b\x9f\xa4\xa6\xa9");
  EXPECT_EQ(lower_case_copy("\x90\xe1"), "\x90\xe1");  // 144 has no partner
}

TEST(ClassifyToken, GivesEveryTokenAClass) {
  // Each class fills one field and leaves the other at a fixed filler: numbers carry the text
  // dummy, names and operators the value 0. A character that starts neither a number nor a name
  // becomes an operator, known or not. Blanks before the token are gone, those after it stay in
  // the rest.
  const struct {
    std::string_view text;
    TokenRecord record;
    std::string_view rest;
  } cases[] = {
      {"12.5+", {TokenClass::num, 12.5, "dummy"}, "+"},
      {"40000", {TokenClass::num, 40000.0, "dummy"}, ""},
      {"3E-4", {TokenClass::num, 3e-4, "dummy"}, ""},
      {"2x", {TokenClass::num, 2.0, "dummy"}, "x"},
      {"X", {TokenClass::var, 0.0, "x"}, ""},
      {"  x  ", {TokenClass::var, 0.0, "x"}, "  "},
      {"Weight_2", {TokenClass::var, 0.0, "weight_2"}, ""},
      {"\x8e\x90", {TokenClass::var, 0.0, "\x84\x90"}, ""},
      {"+", {TokenClass::op, 0.0, "+"}, ""},
      {"_a", {TokenClass::op, 0.0, "_"}, "a"},
      {"~", {TokenClass::op, 0.0, "~"}, ""},
      {"^", {TokenClass::op, 0.0, "^"}, ""},
      {"\xe1", {TokenClass::op, 0.0, "\xe1"}, ""},
  };
  for (const auto& c : cases) {
    auto classified = classify_token(c.text);
    ASSERT_TRUE(classified) << c.text;
    EXPECT_EQ(classified->record, c.record) << c.text;
    EXPECT_EQ(classified->rest, c.rest) << c.text;
  }
}

TEST(ClassifyToken, KeepsANumberBeyondTheRangeOfDoublesANumber) {
  auto classified = classify_token("1e999");
  ASSERT_TRUE(classified);
  // The infinite value passes as a number here; it is the evaluation of a side that fails on it.
  EXPECT_EQ(classified->record.token_class, TokenClass::num);
  EXPECT_TRUE(std::isinf(classified->record.value));
}

TEST(MarkUnaryMinus, MarksAMinusThatStartsAnOperand) {
  // A minus is marked at the start and after (, *, / or ?, but not after + or another minus. So
  // --3 becomes ~-3, with only the first one marked, and a+-b stays unchanged. The result has no
  // blanks.
  const struct {
    std::string_view text, marked;
  } cases[] = {
      {"-a*-b", "~a*~b"}, {"2-(-3)", "2-(~3)"}, {"x/-y", "x/~y"},    {" - x - y", "~x-y"},
      {"a?-b", "a?~b"},   {"--3", "~-3"},       {"(--3)", "(~-3)"},  {"a+-b", "a+-b"},
      {"a--b", "a--b"},   {"~3", "~3"},         {"2 * - 3", "2*~3"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(mark_unary_minus(c.text), c.marked) << c.text;
}

}  // namespace
}  // namespace voq
