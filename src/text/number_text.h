// Names and reals as voq shows, stores and re-reads them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace voq {

// A letter (code page 437 letter classes included) followed by letters,
// digits or underscores. The empty text is not a name text.
bool is_name_text(std::string_view text);

// The value of a number as a user types it; empty when the text is not one.
std::optional<double> number_value(std::string_view text);
// The single text form of a real: screen, listing, rule file and formulas.
// Eleven significant digits; never fails.
std::string number_text(double value);
// The same, appended to out.
void append_number_text(std::string& out, double value);

}  // namespace voq
