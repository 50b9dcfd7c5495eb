// Whole-file reading and writing. Files are open only for one read or write.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace voq {

class Console;

// The whole file with its carriage returns removed; empty when the file
// cannot be opened or read (no message).
std::optional<std::string> read_file(const std::string& name);

// Writes the text with each line feed as carriage return and line feed, to a
// temporary file beside the target that is then renamed over it, so a failure
// never leaves a truncated file. When the file cannot be written, says so in
// the current window naming the file, waits for a key, and returns false.
bool write_file(Console& console, const std::string& name, std::string_view text);

}  // namespace voq
