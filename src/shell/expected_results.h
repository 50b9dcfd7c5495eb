// The results of a consultation as lines HYPOTHESIS<TAB>CERTAINTY, and their
// comparison with the lines a knowledge engineer expects.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voq {

struct ResultLine {
  std::string hypothesis;
  double certainty = 0;
};

// The lines, the certainty written as the system writes reals.
std::string result_lines(const std::vector<ResultLine>& results);
// Appends one of those lines, its line feed included.
void append_result_line(std::string& out, std::string_view hypothesis, double certainty);

// Reads expected lines; blank lines and lines beginning with "#" are ignored.
// On a malformed line delivers the message naming the line instead.
struct ExpectedReading {
  std::optional<std::vector<ResultLine>> results;
  std::string error;
};
ExpectedReading read_expected(std::string_view text, std::string_view file_name);

// The differences, one a line: a hypothesis missing, extra, or with a
// certainty whose text (the system's form of reals, 11 significant digits)
// is not the expected one's. A hypothesis listed more
// than once is matched occurrence by occurrence. Empty when they agree.
std::vector<std::string> result_differences(const std::vector<ResultLine>& expected,
                                            const std::vector<ResultLine>& actual);

}  // namespace voq
