// The token level shared by every stage of formula evaluation: the tokens of
// a formula text (next_token, text/text_tokens.h) classified, squeezed
// together, and the prefix minus marked as the operator "~".
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "text/text_tokens.h"

namespace voq {

// All tokens of the text, in order, with nothing between them.
std::string squeeze_blanks(std::string_view text);
// The same into the string given, which keeps its memory for the next one.
void squeeze_blanks_into(std::string& squeezed, std::string_view text);

// The text with A to Z and the code page 437 upper-case letters replaced by
// their lower-case partners; every other byte is copied unchanged.
std::string lower_case_copy(std::string_view text);

enum class TokenClass { num, var, op };

struct TokenRecord {
  TokenClass token_class = TokenClass::op;
  double value = 0.0;  // num: the number's value (infinite when beyond range)
  std::string name;    // var: lower-case copy; op: the token; num: "dummy"
  bool operator==(const TokenRecord&) const = default;
};

struct ClassifiedToken {
  std::string_view rest;
  TokenRecord record;
};

// The next token of the text and its record; empty only when next_token is.
std::optional<ClassifiedToken> classify_token(std::string_view text);
// The record of one token of next_token (not empty).
TokenRecord token_record(std::string_view token);
// number_value of a token, read without a copy when it is in range.
std::optional<double> token_number_value(std::string_view token);

// Whether a "-" after the token is a unary minus: after "(", "*", "/" or "?".
bool starts_unary_minus(std::string_view token);

// The tokens of the text joined without blanks, every unary minus (first
// token, or after "(", "*", "/" or "?") replaced by "~".
std::string mark_unary_minus(std::string_view text);

}  // namespace voq
