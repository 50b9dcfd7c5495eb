// `voq consult` over generated rule sets, every answer from an answers file:
// a deep chain, many hypotheses over a large pool of conditions, a layered
// AND/OR network with shared sub-nodes, and a formula-heavy set. Reports the
// implication applications per second of the whole command (load, consult,
// print) and its peak memory, without and with --explain.
//
//   voq_consult_bench            all rule sets
//   voq_consult_bench NAME       one of: chain wide layered formulas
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

struct Prepared {
  std::size_t applications = 0;
  std::size_t rules = 0;
};

// Writes NAME.rul and NAME.answers; counts the applications by running the
// consultation once in this process.
Prepared prepare(std::string_view which, const fs::path& folder) {
  KnowledgeBase kb;
  make_rule_set(kb, which);
  write_consultation_files(kb, folder, which);
  return {kb.infer_summary.size(), kb.voq.size()};
}

MeasuredRun run_voq(const fs::path& folder, std::string_view which, bool explain) {
  const std::string rules = (folder / (std::string(which) + ".rul")).string();
  const std::string answers = (folder / (std::string(which) + ".answers")).string();
  std::vector<std::string> arguments = {VOQ_BINARY, "consult", rules, "--answers", answers};
  if (explain) arguments.push_back("--explain");
  return run_measured(arguments);
}

// The files are made in a process of its own: a child started from a large
// process would count that process's memory as its own peak.
Prepared prepare_apart(std::string_view which, const fs::path& folder) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    const Prepared prepared = prepare(which, folder);
    const bool sent = write(pipe_ends[1], &prepared, sizeof prepared) == sizeof prepared;
    _exit(sent ? 0 : 1);
  }
  close(pipe_ends[1]);
  Prepared prepared;
  if (read(pipe_ends[0], &prepared, sizeof prepared) != sizeof prepared) prepared = {};
  close(pipe_ends[0]);
  waitpid(child, nullptr, 0);
  return prepared;
}

int bench(std::string_view which, const fs::path& folder) {
  const Prepared prepared = prepare_apart(which, folder);
  for (const bool explain : {false, true}) {
    const MeasuredRun run = run_voq(folder, which, explain);
    const std::string name = std::string(which) + (explain ? " --explain" : "");
    if (run.status != 0) {
      std::fprintf(stderr, "voq consult ended with status %d on %s\n", run.status, name.c_str());
      return 1;
    }
    std::printf("%-19s rules %8zu  applications %9zu  %7.3f s  %10.0f /s  peak %6ld MB\n",
                name.c_str(), prepared.rules, prepared.applications, run.seconds,
                static_cast<double>(prepared.applications) / run.seconds, run.peak_megabytes);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace voq

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("voq_consult_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  int status = 0;
  if (argc > 1) {
    status = voq::bench(argv[1], folder);
  } else {
    for (const char* which : {"chain", "wide", "layered", "formulas"})
      status |= voq::bench(which, folder);
  }
  fs::remove_all(folder);
  return status;
}
