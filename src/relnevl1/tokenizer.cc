// Token rules of formula texts.
#include "relnevl1/tokenizer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "runtime/number_text.h"

namespace voq {
namespace {

// A digit run above this value is read as a whole number text, point,
// exponent and all.
constexpr int largest_short_integer = 32767;

// Tab, line feed, vertical tab, form feed, carriage return and space.
constexpr std::string_view blanks = "\t\n\v\f\r ";

bool is_blank(char character) {
  return blanks.find(character) != std::string_view::npos;
}

bool is_digit(char character) {
  return character >= '0' && character <= '9';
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
         (is_letter_byte(text[position]) || is_digit(text[position]) || text[position] == '_'))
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

// Upper-case letters above 127 and their lower-case partners; 144 has none.
constexpr std::array<std::pair<unsigned char, unsigned char>, 10> lower_case_partners = {{
    {142, 132},
    {143, 134},
    {146, 145},
    {153, 148},
    {154, 129},
    {157, 155},
    {158, 159},
    {165, 164},
    {167, 166},
    {170, 169},
}};

char lower_case_of(char character) {
  if (character >= 'A' && character <= 'Z') return static_cast<char>(character - 'A' + 'a');
  for (const auto& [upper, lower] : lower_case_partners)
    if (static_cast<unsigned char>(character) == upper) return static_cast<char>(lower);
  return character;
}

bool starts_unary_minus(std::string_view token) {
  return token == "(" || token == "/" || token == "*" || token == "?";
}

}  // namespace

// token -> name | number | any-other-character
std::optional<Token> next_token(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_blank(text[start])) ++start;
  if (start == text.size() || text[start] == '\0') return std::nullopt;
  const std::string_view from = text.substr(start);
  std::size_t length = 1;
  if (is_letter_byte(from.front()))
    length = name_end(from);
  else if (is_digit(from.front()))
    length = number_end(from);
  return Token{std::string(from.substr(0, length)), from.substr(length)};
}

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
