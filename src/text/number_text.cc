// Names and reals as voq shows, stores and re-reads them.
#include "text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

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

// The eleven significant digits (trailing zeros dropped, at least one) and
// the decimal exponent of the first of them, after rounding as printf's
// "%.10e" rounds.
struct Decimal {
  char digits[significant_digits];
  std::size_t count;
  int exponent;
};

// Reads to_chars' scientific form: a digit, "." and more digits unless there
// are none, "e", the exponent. Empty when the digits are more than eleven.
std::optional<Decimal> scientific_decimal(const char* text, const char* end) {
  Decimal decimal{};
  decimal.digits[0] = text[0];
  decimal.count = 1;
  const char* position = text + 1;
  if (*position == '.') {
    for (++position; *position != 'e'; ++position) {
      if (decimal.count == significant_digits) return std::nullopt;
      decimal.digits[decimal.count++] = *position;
    }
  }
  while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') --decimal.count;
  ++position;  // the "e"
  std::from_chars(position + (*position == '+'), end, decimal.exponent);
  return decimal;
}

// The shortest digits that read back as a normal value, when they are
// eleven or fewer, are its rounding to eleven: the value lies within half a
// unit of its last bit of them, far less than half a unit of the eleventh
// digit. (A subnormal value has too few bits for that.) Otherwise to_chars
// rounds to the precision exactly as printf does.
Decimal rounded_decimal(double magnitude) {
  char buffer[32];
  const char* end = buffer;
  if (magnitude >= std::numeric_limits<double>::min()) {
    end =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
    if (const auto shortest = scientific_decimal(buffer, end)) return *shortest;
  }
  end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                      significant_digits - 1)
            .ptr;
  return *scientific_decimal(buffer, end);
}

// Writes the forms at out, returning the end.
char* fixed_form(const Decimal& decimal, char* out) {
  if (decimal.exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -decimal.exponent - 1, '0');
    return std::copy_n(decimal.digits, decimal.count, out);
  }
  const auto integer_length = static_cast<std::size_t>(decimal.exponent) + 1;
  if (decimal.count <= integer_length) {
    out = std::copy_n(decimal.digits, decimal.count, out);
    return std::fill_n(out, integer_length - decimal.count, '0');
  }
  out = std::copy_n(decimal.digits, integer_length, out);
  *out++ = '.';
  return std::copy(decimal.digits + integer_length, decimal.digits + decimal.count, out);
}

char* exponent_form(const Decimal& decimal, char* out) {
  *out++ = decimal.digits[0];
  *out++ = '.';
  out = std::copy(decimal.digits + 1, decimal.digits + decimal.count, out);
  *out++ = 'E';
  *out++ = decimal.exponent < 0 ? '-' : '+';
  const int exponent = std::abs(decimal.exponent);
  if (exponent < 10) *out++ = '0';
  return std::to_chars(out, out + 4, exponent).ptr;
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

// The numbers' texts are read in the C locale, whose decimal point the
// program never changes. from_chars reads a number that fits as strtod
// does; strtod gives one beyond the range of reals its infinity or zero.
std::optional<double> number_value(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = text.find_last_not_of(' ') + 1;
  const std::string_view number = text.substr(start, end - start);
  if (!is_number_syntax(number)) return std::nullopt;
  double value = 0;
  const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
  if (read.ec == std::errc{} && read.ptr == number.data() + number.size()) return value;
  return std::strtod(std::string(number).c_str(), nullptr);
}

std::string number_text(double value) {
  std::string text;
  append_number_text(text, value);
  return text;
}

void append_number_text(std::string& out, double value) {
  if (value == 0) {
    out += '0';
    return;
  }
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  const Decimal decimal = rounded_decimal(std::fabs(value));
  const bool fixed = decimal.exponent >= -10 && decimal.exponent <= 8;
  char buffer[32];
  char* end = buffer;
  if (value < 0) *end++ = '-';
  end = fixed ? fixed_form(decimal, end) : exponent_form(decimal, end);
  out.append(buffer, end);
}

}  // namespace voq
