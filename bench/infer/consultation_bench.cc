// Whole consultations over generated rule sets, every answer given by a
// script: a deep chain, many hypotheses over a large pool of conditions, and a
// layered AND/OR network. Reports implication applications per second and the
// peak memory of each run, each in a process of its own.
//
//   voq_infer_bench            all rule sets
//   voq_infer_bench NAME       one of: chain wide layered
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "infer/consultation.h"
#include "runtime/plain_console.h"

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
    static constexpr const char* answers[] = {"y", "n", "0.5", "-0.3", "0.8", "0.1", "y"};
    return answers[std::hash<std::string_view>{}(subject) % std::size(answers)];
  }
};

struct RuleSet {
  KnowledgeBase kb;
  std::size_t hypotheses = 0;
};

std::string name(const char* prefix, std::size_t number) {
  return prefix + std::to_string(number);
}

void add_rule(KnowledgeBase& kb, const char* kind, const std::string& conclusion,
              const std::string& premise1, const std::string& premise2, double certainty) {
  const bool two = premise2 != "dummy";
  kb.voq.add_end(
      {kind, "r", conclusion, "pos", premise1, two ? "pos" : "dummy", premise2, certainty});
}

// n0 <- n1 <- ... <- nDEPTH, the last a condition.
void make_chain(RuleSet& set, std::size_t depth) {
  for (std::size_t node = 0; node < depth; ++node)
    add_rule(set.kb, "s", name("n", node), name("n", node + 1), "dummy", 0.99);
  set.kb.terminal_node.add_end({name("n", depth)});
  set.kb.hypothesis_node.add_end({"n0"});
  set.hypotheses = 1;
}

// Each hypothesis concluded by rules of every kind over random conditions.
void make_wide(RuleSet& set, std::size_t hypotheses, std::size_t conditions,
               std::size_t rules_each) {
  std::mt19937 random(42);
  std::uniform_int_distribution<std::size_t> pick(0, conditions - 1);
  for (std::size_t condition = 0; condition < conditions; ++condition)
    set.kb.terminal_node.add_end({name("c", condition)});
  const char* kinds[] = {"s", "a", "o"};
  for (std::size_t hypothesis = 0; hypothesis < hypotheses; ++hypothesis) {
    set.kb.hypothesis_node.add_end({name("h", hypothesis)});
    for (std::size_t rule = 0; rule < rules_each; ++rule) {
      const char* kind = kinds[rule % 3];
      add_rule(set.kb, kind, name("h", hypothesis), name("c", pick(random)),
               kind[0] == 's' ? "dummy" : name("c", pick(random)), 0.7);
    }
  }
  set.hypotheses = hypotheses;
}

// Layer 0 holds conditions; every node above is concluded by an AND and an OR
// rule over nodes of the layer below. Nothing is cached, so every hypothesis
// costs about 4 to the power of the depth applications.
void make_layered(RuleSet& set, std::size_t layers, std::size_t width) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, width - 1);
  auto node = [](std::size_t layer, std::size_t index) {
    return "l" + std::to_string(layer) + "_" + std::to_string(index);
  };
  for (std::size_t index = 0; index < width; ++index)
    set.kb.terminal_node.add_end({node(0, index)});
  for (std::size_t layer = 1; layer <= layers; ++layer)
    for (std::size_t index = 0; index < width; ++index) {
      add_rule(set.kb, "a", node(layer, index), node(layer - 1, pick(random)),
               node(layer - 1, pick(random)), 0.9);
      add_rule(set.kb, "o", node(layer, index), node(layer - 1, pick(random)),
               node(layer - 1, pick(random)), 0.8);
    }
  for (std::size_t index = 0; index < width; ++index)
    set.kb.hypothesis_node.add_end({node(layers, index)});
  set.hypotheses = width;
}

bool make_rule_set(RuleSet& set, std::string_view which) {
  if (which == "chain")
    make_chain(set, 100000);
  else if (which == "wide")
    make_wide(set, 5000, 20000, 30);
  else if (which == "layered")
    make_layered(set, 8, 40);
  else
    return false;
  return true;
}

long peak_memory_kilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int run_one(std::string_view which) {
  RuleSet set;
  if (!make_rule_set(set, which)) {
    std::fprintf(stderr, "unknown rule set: %.*s\n", static_cast<int>(which.size()), which.data());
    return 2;
  }
  std::string how_answers;
  for (std::size_t screen = 0; screen < set.hypotheses; ++screen) how_answers += "c\n";
  std::istringstream input(how_answers);
  NullBuffer discard;
  std::ostream transcript(&discard);
  ScriptedConsole console(input, transcript, false);

  const auto start = std::chrono::steady_clock::now();
  run_consultation(set.kb, console);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const double applications = static_cast<double>(set.kb.infer_summary.size());
  std::printf(
      "%-8s rules %8zu  questions %6zu  applications %10.0f  %7.3f s  %12.0f /s  peak %7ld MB\n",
      std::string(which).c_str(), set.kb.voq.size(), set.kb.evidence.size(), applications,
      elapsed.count(), applications / elapsed.count(), peak_memory_kilobytes() / 1024);
  return 0;
}

}  // namespace
}  // namespace voq

int main(int argc, char** argv) {
  if (argc > 1) return voq::run_one(argv[1]);
  // Each rule set in a process of its own, so each peak is its own.
  for (const char* which : {"chain", "wide", "layered"}) {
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
