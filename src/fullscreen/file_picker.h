// Picks a file of the current directory in the current window.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace voq {

class Console;

// Lists the names of the current directory that match the pattern (a "*"
// matches any run of characters), sorted by name; Enter delivers the
// highlighted name. Empty on Esc, and when no name matches (after saying so
// and waiting for a key).
std::optional<std::string> pick_file(Console& console, std::string_view pattern);

}  // namespace voq
