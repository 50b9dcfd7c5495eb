// Loads, saves and empties a generated rule set of a million facts and sets
// the times beside that of `wc -l` reading the same file, with the peak memory.
//
//   voq_kb_bench [FACTS] [FOLDER]     (defaults: 1000000, the temporary folder)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "process/process.h"
#include "screen/plain_console.h"

namespace voq {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A rule set of the usual shape: mostly rules, some nodes and formulas, and
// the tables a consultation leaves behind.
void write_rule_file(const std::string& name, long facts) {
  std::ofstream file(name, std::ios::binary);
  std::string line;
  for (long index = 0; index < facts; ++index) {
    const long topic = index % 100'000;
    const std::string n = std::to_string(index);
    switch (index % 20) {
      case 0:
        line = "terminal_node(\"the symptom number " + n + " is present\")";
        break;
      case 1:
        line = "hypothesis_node(\"the disorder number " + std::to_string(topic) + "\")";
        break;
      case 2:
        line = "definer(\"v" + n + "\",\"weight / (height * height) + " + n + "\")";
        break;
      case 3:
        line = "evidence(\"the symptom number " + n + " is present\",0.75)";
        break;
      case 4:
        line = "infer_summary(voq(\"s\",\"r\",\"the disorder number " + std::to_string(topic) +
               "\",\"pos\",\"the symptom number " + n +
               " is present\",\"dummy\",\"dummy\",0.8),0.6)";
        break;
      default:
        line = "voq(\"a\",\"n\",\"the disorder number " + std::to_string(topic) +
               "\",\"pos\",\"the symptom number " + n +
               " is present\",\"neg\",\"the \\\"sign\\\" " + n + "\",0.33333333333)";
    }
    file << line << "\r\n";
  }
}

// Runs `wc -l FILE` with the name as one argument, its output discarded.
double wc_seconds(const std::string& name) {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const auto start = Clock::now();
  const auto child = start_program({"wc", "-l", name}, {-1, null, -1, {}});
  if (null >= 0) close(null);
  if (!child) return -1;
  wait_for_exit(*child);
  return seconds_since(start);
}

double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

int run(long facts, const std::filesystem::path& folder) {
  const std::string source = (folder / "voq_bench_source.rul").string();
  const std::string saved = (folder / "voq_bench_saved.rul").string();
  write_rule_file(source, facts);
  const auto bytes = std::filesystem::file_size(source);
  std::printf("rule file: %ld facts, %.1f MB\n", facts, bytes / 1e6);

  // The file is read once beforehand, so every reader finds it in the page cache.
  wc_seconds(source);
  double wc = 1e9;
  for (int round = 0; round < 3; ++round) wc = std::min(wc, wc_seconds(source));

  // Reading the lines alone, as a program that keeps nothing of them would.
  auto start = Clock::now();
  std::ifstream lines_in(source, std::ios::binary);
  long line_count = 0;
  for (std::string line; std::getline(lines_in, line);) line_count += !line.empty();
  const double read_lines = seconds_since(start);

  KnowledgeBase kb;
  start = Clock::now();
  const LoadResult result = load_tables(kb, source);
  const double load = seconds_since(start);
  if (!result.loaded()) {
    std::fprintf(stderr, "the load stopped at line %zu\n", result.line);
    return 1;
  }
  const double after_load = peak_megabytes();

  start = Clock::now();
  long found = 0;
  for (long topic = 0; topic < 100'000; ++topic)
    for (const VoqRecord& rule :
         kb.voq_by_kind_and_conclusion("a", "the disorder number " + std::to_string(topic)))
      found += rule.certainty > 0;
  const double lookups = seconds_since(start);

  std::istringstream keys("x");
  std::ostringstream screen;
  PlainConsole console(keys, screen);
  start = Clock::now();
  const bool written = save_tables(kb, console, saved);
  const double save = seconds_since(start);
  const bool same = written && std::filesystem::file_size(saved) == bytes;
  const double after_save = peak_megabytes();

  // What Load and Edit do first when a large rule set is loaded already.
  start = Clock::now();
  kb.clear_all_tables();
  const double clear = seconds_since(start);

  std::printf("wc -l:        %8.3f s\n", wc);
  std::printf("getline loop: %8.3f s  (%ld lines)\n", read_lines, line_count);
  std::printf("load_tables:  %8.3f s  (%.1f x wc -l, %.1f x the getline loop, %.0f MB/s)\n", load,
              load / wc, load / read_lines, bytes / 1e6 / load);
  std::printf("save_tables:  %8.3f s  (%s)\n", save,
              same ? "same size as the source" : "DIFFERENT from the source");
  std::printf("clear_all_tables: %4.3f s\n", clear);
  std::printf("100000 keyed walks (%ld rules): %.3f s\n", found, lookups);
  std::printf("peak memory:  %8.1f MB after the load, %.1f MB after the save\n", after_load,
              after_save);
  std::filesystem::remove(source);
  std::filesystem::remove(saved);
  return same ? 0 : 1;
}

}  // namespace
}  // namespace voq

int main(int argc, char** argv) {
  const long facts = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  const std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  return voq::run(facts, folder);
}
