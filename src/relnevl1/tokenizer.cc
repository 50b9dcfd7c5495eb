// Token rules of formula texts.
#include "relnevl1/tokenizer.h"

#include <charconv>
#include <system_error>

#include "text/cp437_letters.h"
#include "text/number_text.h"

namespace voq {
namespace {

// Tab, line feed, vertical tab, form feed, carriage return and space.
bool is_blank(char character) {
  return character == ' ' || (character >= '\t' && character <= '\r');
}

}  // namespace

// text -> { token }
// No token holds a blank or a byte 0 and every other byte belongs to a
// token, so the tokens joined are the bytes that are not blanks, up to the
// first byte 0.
std::string squeeze_blanks(std::string_view text) {
  std::string squeezed;
  squeeze_blanks_into(squeezed, text);
  return squeezed;
}

void squeeze_blanks_into(std::string& squeezed, std::string_view text) {
  squeezed.resize(text.size());
  std::size_t length = 0;
  for (char character : text) {
    if (character == '\0') break;
    if (!is_blank(character)) squeezed[length++] = character;
  }
  squeezed.resize(length);
}

bool starts_unary_minus(std::string_view token) {
  return token == "(" || token == "/" || token == "*" || token == "?";
}

std::string lower_case_copy(std::string_view text) {
  std::string copy(text);
  for (char& character : copy) character = lower_case_of(character);
  return copy;
}

// record -> number | variable | operator, tried in this order, so every
// token gets a class.
std::optional<ClassifiedToken> classify_token(std::string_view text) {
  auto token = next_token_view(text);
  if (!token) return std::nullopt;
  return ClassifiedToken{token->rest, token_record(token->text)};
}

// A token that begins with a digit is always a number text, and no other is
// one, so only such a token is read as a number.
TokenRecord token_record(std::string_view token) {
  if (is_digit(token.front())) {
    if (auto value = token_number_value(token)) return {TokenClass::num, *value, "dummy"};
  }
  std::string lower = lower_case_copy(token);
  if (is_name_text(lower)) return {TokenClass::var, 0.0, std::move(lower)};
  return {TokenClass::op, 0.0, std::string(token)};
}

std::optional<double> token_number_value(std::string_view token) {
  double value;
  const char* end = token.data() + token.size();
  const auto [stop, error] = std::from_chars(token.data(), end, value);
  if (error == std::errc() && stop == end) return value;
  return number_value(token);  // beyond the range of doubles: as strtod gives it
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
