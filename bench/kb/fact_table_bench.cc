// The costs of a fact table on the paths a consultation takes: filling a rule
// table, the why chain put on at the front and taken off again, the trace
// added at the end, and keyed walks.
//
//   voq_fact_table_bench [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kb/knowledge_base.h"

namespace voq {
namespace {

VoqRecord rule(std::size_t index) {
  const std::string number = std::to_string(index);
  return {"s",     "r", "conclusion node " + number, "pos", "premise node " + number, "dummy",
          "dummy", 0.9};
}

std::vector<VoqRecord> rules(std::size_t count) {
  std::vector<VoqRecord> all;
  for (std::size_t index = 0; index < count; ++index) all.push_back(rule(index));
  return all;
}

// A rule table filled at the end, as a load does.
void fill_rule_table(benchmark::State& state) {
  const auto all = rules(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    KnowledgeBase kb;
    for (const VoqRecord& record : all) kb.voq.add_end(record);
    benchmark::DoNotOptimize(kb.voq.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(fill_rule_table)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The why chain of a deep evaluation: records put on at the front down to the
// given depth, then taken off again innermost first.
void why_chain(benchmark::State& state) {
  const auto all = rules(static_cast<std::size_t>(state.range(0)));
  KnowledgeBase kb;
  for (auto _ : state) {
    for (const VoqRecord& record : all) kb.dbvoq.add_front(record);
    for (auto record = all.rbegin(); record != all.rend(); ++record)
      benchmark::DoNotOptimize(kb.dbvoq.remove_first_equal(*record));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(why_chain)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The trace of a consultation: one entry at the end per application.
void trace(benchmark::State& state) {
  const auto all = rules(1'000);
  for (auto _ : state) {
    KnowledgeBase kb;
    for (std::int64_t index = 0; index < state.range(0); ++index)
      kb.infer_summary.add_end(
          InferSummary{all[static_cast<std::size_t>(index) % all.size()], 0.5});
    benchmark::DoNotOptimize(kb.infer_summary.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(trace)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The stored answer of a condition, looked up among many.
void evidence_lookup(benchmark::State& state) {
  KnowledgeBase kb;
  const auto count = static_cast<std::size_t>(state.range(0));
  for (std::size_t index = 0; index < count; ++index)
    kb.evidence.add_front({"condition " + std::to_string(index), 0.5});
  const std::string wanted = "condition " + std::to_string(count / 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kb.evidence_of(wanted).first());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(evidence_lookup)->Arg(100'000);

}  // namespace
}  // namespace voq

BENCHMARK_MAIN();
