// The letter tables of code page 437.
#include "text/cp437_letters.h"

#include <algorithm>
#include <array>
#include <utility>

namespace voq {
namespace {

// Upper-case letters above 127 and their lower-case partners.
constexpr std::array<std::pair<unsigned char, unsigned char>, 10> case_partners = {{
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
// E acute, upper case, has no lower-case partner among the letters.
constexpr unsigned char upper_case_without_partner = 144;

// Lower-case letters above 127 outside 129 to 141.
constexpr std::array<unsigned char, 16> other_lower_case = {145, 147, 148, 149, 150, 151, 152, 155,
                                                            159, 160, 161, 162, 163, 164, 166, 169};

}  // namespace

// Compares directly, so the result ignores the locale and a negative char is simply no digit.
bool is_digit(char character) {
  return character >= '0' && character <= '9';
}

// Takes an unsigned char because the ranges above 127 would never match a negative char. Bytes 129
// to 141 are tested as one range, the scattered rest by search.
bool is_lower_case_letter(unsigned char character) {
  if (character >= 'a' && character <= 'z') return true;
  if (character >= 129 && character <= 141) return true;
  return std::ranges::find(other_lower_case, character) != other_lower_case.end();
}

// Byte 144 needs its own test, since the partner table cannot list it.
bool is_upper_case_letter(unsigned char character) {
  if (character >= 'A' && character <= 'Z') return true;
  if (character == upper_case_without_partner) return true;
  return std::ranges::any_of(case_partners,
                             [character](const auto& pair) { return pair.first == character; });
}

bool is_letter(unsigned char character) {
  return is_lower_case_letter(character) || is_upper_case_letter(character);
}

// The partner table is searched by its upper-case side only, so 142 becomes 132, while 132 and the
// partnerless 144 come back unchanged. Applying it twice gives the same result as once.
char lower_case_of(char character) {
  if (character >= 'A' && character <= 'Z') return static_cast<char>(character - 'A' + 'a');
  // The cast matters where char is signed: byte 142 would otherwise compare as -114 and match no
  // entry.
  for (const auto& [upper, lower] : case_partners)
    if (static_cast<unsigned char>(character) == upper) return static_cast<char>(lower);
  return character;
}

}  // namespace voq
