// Splitting a text into tokens: names, numbers and single characters, the
// way formulas are read and the how dialogue takes a line apart.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace voq {

struct Token {
  std::string text;
  // The unread remainder of the same text, beginning directly after the
  // token (blanks included). It views the caller's text.
  std::string_view rest;
};

// The first token of the text; empty when the text holds nothing but blanks
// (or is empty). A byte 0 ends the text.
std::optional<Token> next_token(std::string_view text);

// next_token with the token's text viewing the caller's text too.
struct TokenView {
  std::string_view text;
  std::string_view rest;
};
std::optional<TokenView> next_token_view(std::string_view text);

}  // namespace voq
