// Whole consultations over generated rule sets, every answer given by a
// script: a deep chain, many hypotheses over a large pool of conditions, and a
// layered AND/OR network. Reports implication applications per second and the
// peak memory of each run, each in a process of its own.
//
//   voq_infer_bench            all rule sets
//   voq_infer_bench NAME       one of: chain wide layered formulas
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "bench/support/rule_set_generators.h"
#include "infer/consultation.h"
#include "screen/plain_console.h"

namespace voq {
namespace {

// Discards the transcript: only the engine is measured.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int character) override { return character; }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Answers every condition from its text, as a prepared answers file would;
// the how dialogues read "c" from the input.
class ScriptedConsole : public PlainConsole {
 public:
  using PlainConsole::PlainConsole;
  std::optional<std::string> prepared_answer(std::string_view subject) override {
    return scripted_answer(subject);
  }
  bool pauses_for_why() const override { return false; }
};

int run_one(std::string_view which) {
  KnowledgeBase kb;
  if (!make_rule_set(kb, which)) {
    std::fprintf(stderr, "unknown rule set: %.*s\n", static_cast<int>(which.size()), which.data());
    return 2;
  }
  std::string how_answers;
  for (std::size_t screen = 0; screen < kb.hypothesis_node.size(); ++screen) how_answers += "c\n";
  std::istringstream input(how_answers);
  NullBuffer discard;
  std::ostream transcript(&discard);
  ScriptedConsole console(input, transcript, false);

  const auto start = std::chrono::steady_clock::now();
  run_consultation(kb, console);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const double applications = static_cast<double>(kb.infer_summary.size());
  std::printf(
      "%-8s rules %8zu  questions %6zu  applications %10.0f  %7.3f s  %12.0f /s  peak %7ld MB\n",
      std::string(which).c_str(), kb.voq.size(), kb.evidence.size(), applications, elapsed.count(),
      applications / elapsed.count(), peak_memory_megabytes());
  return 0;
}

}  // namespace
}  // namespace voq

int main(int argc, char** argv) {
  if (argc > 1) return voq::run_one(argv[1]);
  // Each rule set in a process of its own, so each peak is its own.
  for (const char* which : {"chain", "wide", "layered", "formulas"}) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      const int status = voq::run_one(which);
      std::fflush(stdout);
      _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  return 0;
}
