// Splitting a text into its lines.
#include "text/text_lines.h"

#include <algorithm>

namespace voq {

// Both functions cut views at line feeds without copying, so what they return lasts only as long
// as the caller's text.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::string_view take_whole_lines(std::string_view& rest, std::size_t bytes) {
  std::size_t end = rest.size();
  // With bytes 0 the whole rest goes, since bytes - 1 would wrap; "ab\ncd" with 3 gives "ab\n".
  if (rest.size() > bytes && bytes > 0)
    end = std::min(rest.find('\n', bytes - 1), rest.size() - 1) + 1;
  const std::string_view lines = rest.substr(0, end);
  rest.remove_prefix(end);
  return lines;
}

}  // namespace voq
