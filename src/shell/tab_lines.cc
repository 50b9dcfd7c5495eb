// Splitting the line files of batch consultations.
#include "shell/tab_lines.h"

#include "text/text_lines.h"

namespace voq {

// Splits each line that counts at its last tab; the results are views, so the text behind them
// must outlive them.
std::vector<TabLine> tab_lines(std::string_view file_text) {
  std::vector<TabLine> lines;
  int number = 0;
  for (std::string_view line : text_lines(file_text)) {
    // Counted before any skip, so after one "#" line the next is still number 2.
    ++number;
    // Done before the blank test, so a lone carriage return is skipped too.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos)
      lines.push_back({number, line, {}, false});
    else
      lines.push_back({number, line.substr(0, tab), line.substr(tab + 1), true});
  }
  return lines;
}

std::string line_error(std::string_view file_name, int line, std::string_view what) {
  return std::string(file_name) + ", line " + std::to_string(line) + ": " + std::string(what);
}

}  // namespace voq
