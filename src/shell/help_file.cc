// Finding and reading the help file.
#include "shell/help_file.h"

#include "files/files.h"
#include "text/text_encoding.h"

namespace voq {

// Tries the current directory, then the installed place, and decodes the first regular file found;
// no file or a failed read gives an empty result.
std::optional<std::filesystem::path> find_help_file(const std::filesystem::path& program) {
  std::filesystem::path candidates[] = {help_file_name, {}};
  // An empty program path leaves the second candidate empty, and the loop skips it.
  if (!program.empty())
    candidates[1] = program.parent_path() / VOQ_DATA_FROM_BINARY / help_file_name;
  for (const auto& candidate : candidates) {
    std::error_code error;
    // With the error code, a failed check counts as no file instead of throwing.
    if (!candidate.empty() && std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::filesystem::path running_program() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::optional<std::string> read_help_text() {
  const auto name = find_help_file(running_program());
  if (!name) return std::nullopt;
  auto bytes = read_file(name->string());
  if (!bytes) return std::nullopt;
  return decode_text_for_viewing(std::move(*bytes));
}

}  // namespace voq
