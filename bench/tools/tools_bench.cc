// `voq check`, `voq tree --answers` and `voq graph --answers` over generated
// rule sets, each run as a whole command: a chain of simple rules (every node
// needs the whole chain below it), many hypotheses over a pool of conditions,
// and a formula-heavy set. Reports the seconds and peak memory of each run.
//
//   voq_tools_bench              every rule set
//   voq_tools_bench NAME         one of: chain wide formulas
//   voq_tools_bench NAME DIR     only writes DIR/NAME.rul and DIR/NAME.answers
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/rule_set_generators.h"
#include "infer/consultation.h"
#include "kb/rule_file.h"
#include "runtime/plain_console.h"
#include "runtime/process.h"
#include "shell/answers_file.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

// The chain is shorter than the consultation benchmark's: a tree of it holds
// a line per node, and the graph an edge per rule.
constexpr std::size_t chain_depth = 5000;

// Answers every question from the script and keeps each question's line, so
// the answers file holds exactly the questions of the consultation.
class RecordingConsole : public PlainConsole {
 public:
  using PlainConsole::PlainConsole;
  std::optional<std::string> prepared_answer(std::string_view subject) override {
    if (asked_.insert(std::string(subject)).second)
      lines_ += answer_line(subject, scripted_answer(subject)) + "\n";
    return scripted_answer(subject);
  }
  bool pauses_for_why() const override { return false; }
  const std::string& answers_file() const { return lines_; }

 private:
  std::set<std::string> asked_;
  std::string lines_;
};

bool make_named(KnowledgeBase& kb, std::string_view which) {
  if (which != "chain") return make_rule_set(kb, which);
  make_chain(kb, chain_depth);
  return true;
}

bool prepare(std::string_view which, const fs::path& folder) {
  KnowledgeBase kb;
  if (!make_named(kb, which)) return false;
  std::istringstream nothing;
  std::ostringstream transcript;
  RecordingConsole console(nothing, transcript, false);
  save_tables(kb, console, (folder / (std::string(which) + ".rul")).string());
  evaluate_hypotheses(kb, console);
  std::ofstream(folder / (std::string(which) + ".answers")) << console.answers_file();
  return true;
}

struct Run {
  double seconds = 0;
  long peak_megabytes = 0;
  int status = 0;
};

Run run_voq(const std::vector<std::string>& arguments) {
  std::vector<std::string> program{VOQ_BINARY};
  program.insert(program.end(), arguments.begin(), arguments.end());
  const auto start = std::chrono::steady_clock::now();
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const auto child = start_program(program, {null, null, -1, {}});
  if (null >= 0) close(null);
  if (!child) return {0, 0, -1};
  rusage usage{};
  const int status = wait_for_exit(*child, &usage).value_or(-1);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), usage.ru_maxrss / 1024, status};
}

// The files are made in a process of its own, so the runs' peaks are theirs.
bool prepare_apart(std::string_view which, const fs::path& folder) {
  const pid_t child = fork();
  if (child == 0) _exit(prepare(which, folder) ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int bench(std::string_view which, const fs::path& folder) {
  if (!prepare_apart(which, folder)) {
    std::fprintf(stderr, "no rule set named %s\n", std::string(which).c_str());
    return 1;
  }
  const std::string rules = (folder / (std::string(which) + ".rul")).string();
  const std::string answers = (folder / (std::string(which) + ".answers")).string();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } commands[] = {{"check", {"check", rules}},
                  {"tree", {"tree", rules, "--answers", answers, "--lines", "ascii"}},
                  {"graph", {"graph", rules, "--answers", answers}}};
  int failed = 0;
  for (const auto& command : commands) {
    const Run run = run_voq(command.arguments);
    std::printf("%-9s %-6s %8.3f s  peak %6ld MB  status %d\n", std::string(which).c_str(),
                command.name, run.seconds, run.peak_megabytes, run.status);
    std::fflush(stdout);
    failed |= run.status > 1;  // check reports errors with 1 on purpose-made sets
  }
  return failed;
}

}  // namespace
}  // namespace voq

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc > 2) return voq::prepare(argv[1], argv[2]) ? 0 : 1;
  const fs::path folder =
      fs::temp_directory_path() / ("voq_tools_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  int status = 0;
  if (argc > 1) {
    status = voq::bench(argv[1], folder);
  } else {
    for (const char* which : {"chain", "wide", "formulas"}) status |= voq::bench(which, folder);
  }
  fs::remove_all(folder);
  return status;
}
