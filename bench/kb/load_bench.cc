// Loading a large rule file: the whole load, and reading its lines alone as
// the floor under it. The rule file is generated in the shape of a large rule
// set -- three rules a conclusion over random conditions, every condition a
// terminal node -- unless one is named.
//
//   voq_load_bench [RULE_FILE] [Google Benchmark options]
//
// The texts are interned once for the process, so after the first round a
// load finds every text already there, as a rule set loaded again does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "text/text_file_reader.h"

namespace voq {
namespace {

std::string rule_file;

// A node text of the size rule sets have: "warm noise t1234".
std::string node_text(std::size_t number, char tag) {
  static const char* const adjectives[] = {"high", "low", "warm", "dry", "visible", "chronic"};
  static const char* const nouns[] = {"noise", "pressure", "fever", "load", "vibration", "cough"};
  return std::string(adjectives[number % 6]) + ' ' + nouns[number / 6 % 6] + ' ' + tag +
         std::to_string(number);
}

void write_rule_file(const std::string& name, std::size_t conclusions, std::size_t conditions) {
  std::ofstream file(name, std::ios::binary);
  std::mt19937 random(42);
  std::uniform_int_distribution<std::size_t> pick(0, conditions - 1);
  const char* const kinds[] = {"a", "o", "s"};
  for (std::size_t conclusion = 0; conclusion < conclusions; ++conclusion)
    for (const char* kind : kinds) {
      const std::string second = *kind == 's' ? "dummy" : node_text(pick(random), 't');
      file << "voq(\"" << kind << "\",\"r\",\"" << node_text(conclusion, 'h') << "\",\"pos\",\""
           << node_text(pick(random), 't') << "\",\"" << (*kind == 's' ? "dummy" : "neg") << "\",\""
           << second << "\",0.8)\r\n";
    }
  for (std::size_t condition = 0; condition < conditions; ++condition)
    file << "terminal_node(\"" << node_text(condition, 't') << "\")\r\n";
}

void set_counters(benchmark::State& state, std::size_t lines) {
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(rule_file)));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines));
}

void load_rule_file(benchmark::State& state) {
  std::size_t lines = 0;
  for (auto _ : state) {
    auto kb = std::make_unique<KnowledgeBase>();
    if (!load_tables(*kb, rule_file).loaded()) state.SkipWithError("the load stopped");
    lines = kb->voq.size() + kb->terminal_node.size() + kb->hypothesis_node.size();
    state.PauseTiming();
    kb.reset();
    state.ResumeTiming();
  }
  set_counters(state, lines);
}
BENCHMARK(load_rule_file)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lines of the file in pieces, each line found and nothing kept.
void read_lines_alone(benchmark::State& state) {
  std::size_t lines = 0;
  for (auto _ : state) {
    TextFileReader file;
    if (!file.open(rule_file)) state.SkipWithError("the file cannot be read");
    lines = 0;
    for (std::string_view piece; file.next(piece);)
      for (std::size_t at = piece.find('\n'); at != std::string_view::npos;
           at = piece.find('\n', at + 1))
        ++lines;
    benchmark::DoNotOptimize(lines);
  }
  set_counters(state, lines);
}
BENCHMARK(read_lines_alone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voq

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const bool named = argc > 1;
  voq::rule_file = named ? argv[1]
                         : (std::filesystem::temp_directory_path() /
                            ("voq_load_bench_" + std::to_string(getpid()) + ".rul"))
                               .string();
  if (!named) voq::write_rule_file(voq::rule_file, 250'000, 250'000);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!named) std::filesystem::remove(voq::rule_file);
  return 0;
}
