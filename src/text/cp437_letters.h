// Letters and digits of code page 437: the classes that names are made of and
// the one mapping of upper-case letters to their lower-case partners.
#pragma once

namespace voq {

// 0 to 9 only.
bool is_digit(char character);
// Letter classes of code page 437, byte for byte.
bool is_lower_case_letter(unsigned char character);
bool is_upper_case_letter(unsigned char character);
bool is_letter(unsigned char character);
// A to Z and the code page 437 upper-case letters that have a lower-case
// partner become that partner; every other byte is returned unchanged.
char lower_case_of(char character);

}  // namespace voq
