// Generated rule sets for the benchmarks.
#include "bench/support/rule_set_generators.h"

#include <sys/resource.h>

#include <functional>
#include <iterator>
#include <random>

namespace voq {
namespace {

std::string name(const char* prefix, std::size_t number) {
  return prefix + std::to_string(number);
}

void add_rule(KnowledgeBase& kb, const char* kind, const std::string& conclusion,
              const std::string& premise1, const std::string& premise2, double certainty) {
  // The text "dummy" as second premise marks a rule with one premise; its sign slot then holds
  // "dummy" as well instead of "pos".
  const bool two = premise2 != "dummy";
  kb.voq.add_end(
      {kind, "r", conclusion, "pos", premise1, two ? "pos" : "dummy", premise2, certainty});
}

}  // namespace

// With depth 3 the rules conclude n0 from n1, n1 from n2 and n2 from n3, and n3 becomes the only
// terminal node.
void make_chain(KnowledgeBase& kb, std::size_t depth) {
  for (std::size_t node = 0; node < depth; ++node)
    add_rule(kb, "s", name("n", node), name("n", node + 1), "dummy", 0.99);
  kb.terminal_node.add_end({name("n", depth)});
  kb.hypothesis_node.add_end({"n0"});
}

void make_wide(KnowledgeBase& kb, std::size_t hypotheses, std::size_t conditions,
               std::size_t rules_each) {
  std::mt19937 random(42);
  // conditions must be at least 1: the subtraction is unsigned, so 0 would wrap round to the
  // largest value.
  std::uniform_int_distribution<std::size_t> pick(0, conditions - 1);
  for (std::size_t condition = 0; condition < conditions; ++condition)
    kb.terminal_node.add_end({name("c", condition)});
  const char* kinds[] = {"s", "a", "o"};
  for (std::size_t hypothesis = 0; hypothesis < hypotheses; ++hypothesis) {
    kb.hypothesis_node.add_end({name("h", hypothesis)});
    for (std::size_t rule = 0; rule < rules_each; ++rule) {
      const char* kind = kinds[rule % 3];
      add_rule(kb, kind, name("h", hypothesis), name("c", pick(random)),
               kind[0] == 's' ? "dummy" : name("c", pick(random)), 0.7);
    }
  }
}

void make_layered(KnowledgeBase& kb, std::size_t layers, std::size_t width) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, width - 1);
  // The underscore keeps names apart: without it, layer 1 index 11 and layer 11 index 1 would both
  // be l111.
  auto node = [](std::size_t layer, std::size_t index) {
    return "l" + std::to_string(layer) + "_" + std::to_string(index);
  };
  for (std::size_t index = 0; index < width; ++index) kb.terminal_node.add_end({node(0, index)});
  for (std::size_t layer = 1; layer <= layers; ++layer)
    for (std::size_t index = 0; index < width; ++index) {
      // Premises come only from the layer just below, so the network has no cycles; both draws may
      // hit the same node.
      add_rule(kb, "a", node(layer, index), node(layer - 1, pick(random)),
               node(layer - 1, pick(random)), 0.9);
      add_rule(kb, "o", node(layer, index), node(layer - 1, pick(random)),
               node(layer - 1, pick(random)), 0.8);
    }
  for (std::size_t index = 0; index < width; ++index)
    kb.hypothesis_node.add_end({node(layers, index)});
}

void make_formulas(KnowledgeBase& kb, std::size_t hypotheses, std::size_t variables,
                   std::size_t rules_each) {
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> pick(0, variables - 1);
  for (std::size_t hypothesis = 0; hypothesis < hypotheses; ++hypothesis) {
    const std::string score = name("score", hypothesis);
    kb.hypothesis_node.add_end({name("h", hypothesis)});
    // The hypothesis's rules refer to this formula by its name; score4 could stand for "v3 * 2 +
    // v7 / (1 + v9)".
    kb.definer.add_end({score, name("v", pick(random)) + " * 2 + " + name("v", pick(random)) +
                                   " / (1 + " + name("v", pick(random)) + ")"});
    // The thresholds count up from 0 and start again after 49, so 20 rules compare with 0 to 19.
    for (std::size_t rule = 0; rule < rules_each; ++rule)
      add_rule(kb, "f", name("h", hypothesis),
               score + " - " + name("v", pick(random)) + " >= " + std::to_string(rule % 50),
               "dummy", 0.6);
  }
}

// The rules come to 100000 for chain, 5000 * 30 = 150000 for wide, 8 * 40 * 2 = 640 for layered
// and 2000 * 20 = 40000 for formulas. An unknown name leaves kb as it was.
bool make_rule_set(KnowledgeBase& kb, std::string_view which) {
  if (which == "chain")
    make_chain(kb, 100000);
  else if (which == "wide")
    make_wide(kb, 5000, 20000, 30);
  else if (which == "layered")
    make_layered(kb, 8, 40);
  else if (which == "formulas")
    make_formulas(kb, 2000, 500, 20);
  else
    return false;
  return true;
}

std::string scripted_answer(std::string_view subject) {
  // The answer depends on the text alone, so a question repeated within the process gets the same
  // one. A hash of 1234 gives "34" for a variable and, as 1234 % 7 is 2, "0.5" for a condition.
  const std::size_t hash = std::hash<std::string_view>{}(subject);
  if (subject.starts_with('$')) return std::to_string(hash % 100);
  static constexpr const char* answers[] = {"y", "n", "0.5", "-0.3", "0.8", "0.1", "y"};
  return answers[hash % std::size(answers)];
}

// This is a high-water mark that does not fall when memory is freed, so earlier work of the
// process counts too.
long peak_memory_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace voq
