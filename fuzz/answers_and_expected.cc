// The answers and expected-results readers: any bytes read without a fault,
// and what they read writes back as lines that read the same again.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "shell/answers_file.h"
#include "shell/expected_results.h"
#include "text/number_text.h"

namespace voq::fuzz {
namespace {

void check_answers(std::string_view text) {
  const auto reading = read_answers(text, "in.answers");
  if (!reading.file) return;
  std::string written;
  for (const auto& [subject, answers] : reading.file->answers)
    for (const PreparedAnswer& answer : answers)
      written += answer_line(subject, answer.answer) + '\n';
  const auto again = read_answers(written, "written.answers");
  if (!again.file) finding("a written answers file does not read");
  if (again.file->answers.size() != reading.file->answers.size())
    finding("the written answers have other subjects");
  for (const auto& [subject, answers] : reading.file->answers) {
    const auto found = again.file->answers.find(subject);
    if (found == again.file->answers.end() || found->second.size() != answers.size())
      finding("a subject lost answers");
    for (std::size_t index = 0; index < answers.size(); ++index)
      if (found->second[index].answer != answers[index].answer) finding("an answer changed");
  }
}

void check_expected(std::string_view text) {
  const auto reading = read_expected(text, "in.expect");
  if (!reading.results) return;
  const auto again = read_expected(result_lines(*reading.results), "written.expect");
  if (!again.results) finding("written results do not read");
  if (!result_differences(*again.results, *reading.results).empty())
    finding("written results differ from themselves");
}

}  // namespace
}  // namespace voq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  voq::fuzz::check_answers(text);
  voq::fuzz::check_expected(text);
  return 0;
}
