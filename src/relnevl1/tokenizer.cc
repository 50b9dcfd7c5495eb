// Token rules of formula texts.
#include "relnevl1/tokenizer.h"

#include "text/cp437_letters.h"
#include "text/number_text.h"

namespace voq {
namespace {

bool starts_unary_minus(std::string_view token) {
  return token == "(" || token == "/" || token == "*" || token == "?";
}

}  // namespace

// text -> { token }
std::string squeeze_blanks(std::string_view text) {
  std::string squeezed;
  for (auto token = next_token(text); token; token = next_token(token->rest))
    squeezed += token->text;
  return squeezed;
}

std::string lower_case_copy(std::string_view text) {
  std::string copy(text);
  for (char& character : copy) character = lower_case_of(character);
  return copy;
}

// record -> number | variable | operator, tried in this order, so every
// token gets a class.
std::optional<ClassifiedToken> classify_token(std::string_view text) {
  auto token = next_token(text);
  if (!token) return std::nullopt;
  if (!is_name_text(token->text)) {
    if (auto value = number_value(token->text))
      return ClassifiedToken{token->rest, {TokenClass::num, *value, "dummy"}};
  }
  std::string lower = lower_case_copy(token->text);
  if (is_name_text(lower))
    return ClassifiedToken{token->rest, {TokenClass::var, 0.0, std::move(lower)}};
  return ClassifiedToken{token->rest, {TokenClass::op, 0.0, std::move(token->text)}};
}

// unary-minus -> ( start | "(" | "*" | "/" | "?" ) "-"
// The start of the text is a "?" put in front and taken off again, which is
// why a "?" typed in a formula marks a following minus too.
std::string mark_unary_minus(std::string_view text) {
  const std::string marked_text = "?" + std::string(text);
  std::string marked;
  auto current = next_token(marked_text);
  while (current) {
    marked += current->text;
    auto following = next_token(current->rest);
    if (starts_unary_minus(current->text) && following && following->text == "-") {
      marked += "~";
      following = next_token(following->rest);
    }
    current = std::move(following);
  }
  return marked.substr(1);
}

}  // namespace voq
