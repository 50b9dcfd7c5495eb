// The line files of batch consultations: TEXT<TAB>VALUE lines, where blank
// lines and lines beginning with "#" do not count.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace voq {

struct TabLine {
  int number = 0;          // line of the file, from 1
  std::string_view text;   // up to the last tab; the whole line when it has none
  std::string_view value;  // after the last tab
  bool has_tab = false;
};

// The lines that count, with carriage returns before line ends removed. A
// value never holds a tab, so the last tab ends the text.
std::vector<TabLine> tab_lines(std::string_view file_text);

// "FILE, line N: WHAT".
std::string line_error(std::string_view file_name, int line, std::string_view what);

}  // namespace voq
