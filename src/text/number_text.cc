// Names and reals as voq shows, stores and re-reads them.
#include "text/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/cp437_letters.h"

namespace voq {
namespace {

constexpr int significant_digits = 11;

// Skips digits from position; returns how many there were.
std::size_t skip_digits(std::string_view text, std::size_t& position) {
  const std::size_t start = position;
  while (position < text.size() && is_digit(text[position])) ++position;
  return position - start;
}

// number -> ["-"] digits-with-one-point ["e"|"E" ["+"|"-"] digits]; the text
// between start and end, without the surrounding blanks.
bool is_number_syntax(std::string_view text) {
  std::size_t position = 0;
  if (position < text.size() && text[position] == '-') ++position;
  std::size_t digits = skip_digits(text, position);
  if (position < text.size() && text[position] == '.') {
    ++position;
    digits += skip_digits(text, position);
  }
  if (digits == 0) return false;
  if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
    ++position;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) ++position;
    if (skip_digits(text, position) == 0) return false;
  }
  return position == text.size();
}

// The eleven significant digits (trailing zeros dropped) and the decimal
// exponent of the first of them, after rounding.
struct Decimal {
  std::string digits;
  int exponent;
};

Decimal rounded_decimal(double magnitude) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", significant_digits - 1, magnitude);
  const std::string_view text(buffer);
  const std::size_t e = text.find('e');
  std::string digits;
  for (char character : text.substr(0, e))
    if (is_digit(character)) digits += character;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, std::atoi(buffer + e + 1)};
}

std::string fixed_form(const Decimal& decimal) {
  if (decimal.exponent < 0) return "0." + std::string(-decimal.exponent - 1, '0') + decimal.digits;
  const std::size_t integer_length = decimal.exponent + 1;
  std::string digits = decimal.digits;
  if (digits.size() <= integer_length)
    return digits + std::string(integer_length - digits.size(), '0');
  return digits.substr(0, integer_length) + "." + digits.substr(integer_length);
}

std::string exponent_form(const Decimal& decimal) {
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", decimal.exponent < 0 ? '-' : '+',
                std::abs(decimal.exponent));
  return decimal.digits.substr(0, 1) + "." + decimal.digits.substr(1) + exponent;
}

}  // namespace

bool is_name_text(std::string_view text) {
  if (text.empty() || !is_letter(static_cast<unsigned char>(text.front()))) return false;
  for (char character : text.substr(1)) {
    const auto byte = static_cast<unsigned char>(character);
    if (!is_letter(byte) && !is_digit(character) && character != '_') return false;
  }
  return true;
}

std::optional<double> number_value(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = text.find_last_not_of(' ') + 1;
  const std::string number(text.substr(start, end - start));
  if (!is_number_syntax(number)) return std::nullopt;
  return std::strtod(number.c_str(), nullptr);
}

std::string number_text(double value) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const Decimal decimal = rounded_decimal(std::fabs(value));
  const bool fixed = decimal.exponent >= -10 && decimal.exponent <= 8;
  const std::string magnitude = fixed ? fixed_form(decimal) : exponent_form(decimal);
  return value < 0 ? "-" + magnitude : magnitude;
}

}  // namespace voq
