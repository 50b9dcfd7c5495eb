// Result lines out, expected lines in, and the differences between them.
#include "shell/expected_results.h"

#include <cmath>
#include <map>

#include "shell/tab_lines.h"
#include "text/number_text.h"

namespace voq {
namespace {

std::string line_of(const ResultLine& result) {
  std::string line = result.hypothesis + '\t';
  append_number_text(line, result.certainty);
  return line;
}

}  // namespace

void append_result_line(std::string& out, std::string_view hypothesis, double certainty) {
  out += hypothesis;
  out += '\t';
  append_number_text(out, certainty);
  out += '\n';
}

std::string result_lines(const std::vector<ResultLine>& results) {
  std::string out;
  for (const ResultLine& result : results)
    append_result_line(out, result.hypothesis, result.certainty);
  return out;
}

ExpectedReading read_expected(std::string_view text, std::string_view file_name) {
  std::vector<ResultLine> results;
  for (const TabLine& line : tab_lines(text)) {
    // A certainty beyond the range of reals would be written as no number.
    const auto certainty = line.has_tab ? number_value(line.value) : std::nullopt;
    if (!certainty || !std::isfinite(*certainty))
      return {std::nullopt,
              line_error(file_name, line.number, "expected HYPOTHESIS<TAB>CERTAINTY")};
    results.push_back({std::string(line.text), *certainty});
  }
  return {std::move(results), {}};
}

std::vector<std::string> result_differences(const std::vector<ResultLine>& expected,
                                            const std::vector<ResultLine>& actual) {
  std::map<std::string, std::vector<double>> actual_by_name;
  for (const ResultLine& result : actual)
    actual_by_name[result.hypothesis].push_back(result.certainty);
  std::map<std::string, std::size_t> taken;
  std::vector<std::string> differences;
  for (const ResultLine& want : expected) {
    const auto& found = actual_by_name[want.hypothesis];
    const std::size_t occurrence = taken[want.hypothesis]++;
    if (occurrence >= found.size()) {
      differences.push_back("missing: " + line_of(want));
      continue;
    }
    // Compared as written, to the digits the results are written with, so
    // the results the program wrote always agree with it, whatever their
    // magnitude.
    const double got = found[occurrence];
    if (number_text(got) != number_text(want.certainty))
      differences.push_back("differs: " + want.hypothesis + " expected " +
                            number_text(want.certainty) + ", got " + number_text(got));
  }
  for (const ResultLine& result : actual) {
    std::size_t& occurrence = taken[result.hypothesis];
    if (occurrence > 0) {
      --occurrence;
      continue;
    }
    differences.push_back("extra: " + line_of(result));
  }
  return differences;
}

}  // namespace voq
