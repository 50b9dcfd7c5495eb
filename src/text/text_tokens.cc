// The token rules: where a name, a number or a single-character token ends.
#include "text/text_tokens.h"

#include <algorithm>

#include "text/cp437_letters.h"

namespace voq {
namespace {

// A digit run above this value is read as a whole number text, point,
// exponent and all.
constexpr int largest_short_integer = 32767;

// Tab, line feed, vertical tab, form feed, carriage return and space.
bool is_blank(char character) {
  return character == ' ' || (character >= '\t' && character <= '\r');
}

bool is_letter_byte(char character) {
  return is_letter(static_cast<unsigned char>(character));
}

bool is_digit_at(std::string_view text, std::size_t position) {
  return position < text.size() && is_digit(text[position]);
}

std::size_t skip_digits(std::string_view text, std::size_t position) {
  while (is_digit_at(text, position)) ++position;
  return position;
}

// name -> letter { letter | digit | "_" }
std::size_t name_end(std::string_view text) {
  std::size_t position = 1;
  while (position < text.size() &&
         (is_digit(text[position]) || text[position] == '_' || is_letter_byte(text[position])))
    ++position;
  return position;
}

// number-text -> digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]
// The longest one at the start of the text, which begins with a digit.
std::size_t number_text_end(std::string_view text) {
  std::size_t position = skip_digits(text, 0);
  if (position < text.size() && text[position] == '.' && is_digit_at(text, position + 1))
    position = skip_digits(text, position + 1);
  if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
    std::size_t exponent = position + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (is_digit_at(text, exponent)) position = skip_digits(text, exponent);
  }
  return position;
}

// The value of a digit run, counted no further than just above the limit.
int short_run_value(std::string_view digits) {
  int value = 0;
  for (char digit : digits) value = std::min(value * 10 + (digit - '0'), largest_short_integer + 1);
  return value;
}

// number -> digits
//         | digits ( "." | "e" | "E" ) [ "-" ] digit ...   (read as a number-text)
// A run up to 32767 continues only when the point or e is followed by a
// digit or by "-" and a digit; so 3e+4 is 3, e, +, 4 while 3e4 is one number.
std::size_t number_end(std::string_view text) {
  const std::size_t run = skip_digits(text, 0);
  if (short_run_value(text.substr(0, run)) > largest_short_integer) return number_text_end(text);
  if (run == text.size()) return run;
  const char after = text[run];
  if (after != '.' && after != 'e' && after != 'E') return run;
  const bool continues =
      is_digit_at(text, run + 1) ||
      (run + 1 < text.size() && text[run + 1] == '-' && is_digit_at(text, run + 2));
  return continues ? number_text_end(text) : run;
}

}  // namespace

std::optional<Token> next_token(std::string_view text) {
  const auto token = next_token_view(text);
  if (!token) return std::nullopt;
  return Token{std::string(token->text), token->rest};
}

// token -> name | number | any-other-character
std::optional<TokenView> next_token_view(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_blank(text[start])) ++start;
  if (start == text.size() || text[start] == '\0') return std::nullopt;
  const std::string_view from = text.substr(start);
  std::size_t length = 1;
  if (is_letter_byte(from.front()))
    length = name_end(from);
  else if (is_digit(from.front()))
    length = number_end(from);
  return TokenView{from.substr(0, length), from.substr(length)};
}

}  // namespace voq
