// Writing a generated rule set's files and timing a run of the program.
#include "bench/support/consultation_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "bench/support/rule_set_generators.h"
#include "infer/consultation.h"
#include "kb/rule_file.h"
#include "process/process.h"
#include "screen/plain_console.h"
#include "shell/answers_file.h"

namespace voq {
namespace {

// Answers every question from the script and keeps each question's line, so
// the answers file holds exactly the questions of the consultation.
class RecordingConsole : public PlainConsole {
 public:
  using PlainConsole::PlainConsole;
  std::optional<std::string> prepared_answer(std::string_view subject) override {
    // The insert succeeds only the first time a subject comes up, so a repeated question adds no
    // second line.
    if (asked_.insert(std::string(subject)).second)
      lines_ += answer_line(subject_named(subject), scripted_answer(subject)) + "\n";
    return scripted_answer(subject);
  }
  bool pauses_for_why() const override { return false; }
  const std::string& answers_file() const { return lines_; }

 private:
  std::set<std::string> asked_;
  std::string lines_;
};

}  // namespace

void write_consultation_files(KnowledgeBase& kb, const std::filesystem::path& folder,
                              std::string_view name) {
  std::istringstream nothing;
  std::ostringstream transcript;
  RecordingConsole console(nothing, transcript, false);
  // Saved before the evaluation, which adds its own facts to kb; the other way round, the rule
  // file could carry results of the consultation along with the generated rules.
  save_tables(kb, console, (folder / (std::string(name) + ".rul")).string());
  evaluate_hypotheses(kb, console);
  // The unnamed stream is destroyed at the end of this statement, so the answers are flushed and
  // the file closed before the function returns.
  std::ofstream(folder / (std::string(name) + ".answers")) << console.answers_file();
}

MeasuredRun run_measured(const std::vector<std::string>& arguments) {
  const auto start = std::chrono::steady_clock::now();
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const auto child = start_program(arguments, {null, null, -1, {}});
  // The parent needs its descriptor no longer once the child has started; closing it ahead of the
  // check below covers a failed start too.
  if (null >= 0) close(null);
  if (!child) return {};
  rusage usage{};
  const int status = wait_for_exit(*child, &usage).value_or(-1);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // Linux gives ru_maxrss in kilobytes, and the integer division rounds down: 2047 becomes 1.
  return {elapsed.count(), usage.ru_maxrss / 1024, status};
}

}  // namespace voq
