// Splitting a text into its lines, by the one rule every reader of lines
// here follows.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace voq {

// The lines of the text, split at line feeds, which are not kept (a carriage
// return before one is). A line feed that ends the text opens no line: ""
// has no lines, "a\n" has one and "a\n\n" has two.
std::vector<std::string_view> text_lines(std::string_view text);

// About that many bytes of whole lines, taken off the front of the rest: up
// to and with the first line feed at or past the bytes, or the whole rest
// when it is no longer or has none there. For reading a large text a piece
// at a time.
std::string_view take_whole_lines(std::string_view& rest, std::size_t bytes);

}  // namespace voq
