// `voq check`, `voq tree --answers` and `voq graph --answers` over generated
// rule sets, each run as a whole command: a chain of simple rules (every node
// needs the whole chain below it), many hypotheses over a pool of conditions,
// and a formula-heavy set. Reports the seconds and peak memory of each run.
//
//   voq_tools_bench              every rule set
//   voq_tools_bench NAME         one of: chain wide formulas
//   voq_tools_bench NAME DIR     only writes DIR/NAME.rul and DIR/NAME.answers
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/consultation_files.h"
#include "bench/support/rule_set_generators.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

// The chain is shorter than the consultation benchmark's: a tree of it holds
// a line per node, and the graph an edge per rule.
constexpr std::size_t chain_depth = 5000;

bool make_named(KnowledgeBase& kb, std::string_view which) {
  if (which != "chain") return make_rule_set(kb, which);
  make_chain(kb, chain_depth);
  return true;
}

bool prepare(std::string_view which, const fs::path& folder) {
  KnowledgeBase kb;
  if (!make_named(kb, which)) return false;
  write_consultation_files(kb, folder, which);
  return true;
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
    std::vector<std::string> program{VOQ_BINARY};
    program.insert(program.end(), command.arguments.begin(), command.arguments.end());
    const MeasuredRun run = run_measured(program);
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
