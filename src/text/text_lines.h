// Splitting a text into its lines, by the one rule every reader of lines
// here follows.
#pragma once
#include <string_view>
#include <vector>

namespace voq {

// The lines of the text, split at line feeds, which are not kept (a carriage
// return before one is). A line feed that ends the text opens no line: ""
// has no lines, "a\n" has one and "a\n\n" has two.
std::vector<std::string_view> text_lines(std::string_view text);

}  // namespace voq
