// A network compiled from tables large enough to be walked in parts side by
// side numbers its nodes, marks its terminal nodes and orders each node's
// rules as one walk of the tables front to end would, each rule with its
// interned record.
#include "infer/implication_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "kb/implication_kinds.h"
#include "support/rule_set_facts.h"

namespace voq {
namespace {

class LargeNetwork : public testing::Test, protected RuleSetFacts {
 protected:
  // Conclusions each with rules all over the table, kinds taking turns,
  // premises that are conclusions or repeat within a fact, formulas with a
  // stored second premise, facts passed over and removed facts between.
  // The certainty tells the applied facts apart.
  void make_rules(int facts) {
    for (int fact = 0; fact < facts; ++fact) {
      const std::string conclusion = "c" + std::to_string(fact % 3001);
      const std::string premise =
          fact % 7 == 0 ? "c" + std::to_string(fact % 11) : "p" + std::to_string(fact / 3);
      const double certainty = fact / 1e6;
      switch (fact % 5) {
        case 0:
          simple(conclusion, premise, certainty);
          break;
        case 1:
          both(conclusion, premise, premise, certainty);
          break;
        case 2:
          either(conclusion, "q" + std::to_string(fact), premise, certainty);
          break;
        case 3:
          formula(conclusion, "1 > 0", certainty);
          break;
        default:
          kb.voq.add_end({"f", "r", conclusion, "pos", "2 > 1", "pos", "stored", certainty});
      }
      if (fact % 13 == 0)  // passed over
        kb.voq.add_end({"s", "r", conclusion, "pos", "passed", "pos", "stored", certainty});
    }
    // Terminal nodes, some of them texts voq does not name, in parts too.
    for (int text = 0; text < facts / 3; ++text) {
      terminal("p" + std::to_string(text));
      if (text % 2 == 0) terminal("u" + std::to_string(text));
    }
    for (int fact = 0; fact < facts; fact += 997)
      kb.voq.remove_first_match(
          [fact](const VoqRecord& record) { return record.certainty == fact / 1e6; });
  }
};

TEST_F(LargeNetwork, NumbersAndOrdersAsOneWalkOfTheTable) {
  make_rules(150000);
  std::unordered_map<Text::Id, int> numbers;
  std::vector<Text> texts;  // by the number one walk gives
  // By node: kind, place, certainty and premise nodes of each rule.
  std::map<int, std::vector<std::tuple<std::ptrdiff_t, int, double, int, int>>> rules;
  const auto number = [&](Text text) {
    if (numbers.try_emplace(text.id(), static_cast<int>(texts.size())).second)
      texts.push_back(text);
    return numbers[text.id()];
  };
  int place = 0;
  for (const VoqRecord& fact : kb.voq.each()) {
    const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2);
    if (!kind) continue;
    const int conclusion = number(fact.conclusion);
    const int first =
        kind->contribution == Contribution::formula ? conclusion : number(fact.premise1);
    const int second = kind->premises == 2 ? number(fact.premise2) : conclusion;
    rules[conclusion].emplace_back(kind - implication_kinds().data(), place++, fact.certainty,
                                   first, second);
  }

  std::vector<Text> terminals;
  for (const TerminalNode& fact : kb.terminal_node.each()) {
    terminals.push_back(fact.text);
    if (!numbers.contains(fact.text.id())) number(fact.text);
  }

  ImplicationNetwork network(kb);
  for (std::size_t node = 0; node < texts.size(); ++node) {
    ASSERT_EQ(network.node_of(texts[node]), node) << texts[node].view();
    ASSERT_EQ(network.node_text(static_cast<ImplicationNetwork::NodeId>(node)), texts[node]);
  }
  EXPECT_EQ(network.node_of("a text no fact names"), texts.size());
  for (const Text text : terminals) ASSERT_TRUE(network.is_terminal(network.node_of(text)));
  EXPECT_FALSE(network.is_terminal(network.node_of("c1")));
  for (auto& [node, expected] : rules) {
    std::sort(expected.begin(), expected.end());
    const auto [first, last] = network.rules_of(static_cast<ImplicationNetwork::NodeId>(node));
    ASSERT_EQ(last - first, expected.size());
    for (auto rule = first; rule != last; ++rule) {
      const auto& [kind, place_of_fact, certainty, premise1, premise2] = expected[rule - first];
      ASSERT_EQ(network.rule(rule).record->certainty, certainty) << texts[node].view();
      EXPECT_TRUE(network.interned_of(rule) == *network.rule(rule).record);
      EXPECT_EQ(&network.kind_of(rule) - implication_kinds().data(), kind);
      EXPECT_EQ(network.premise_of(rule, 1), premise1);
      EXPECT_EQ(network.premise_of(rule, 2), premise2);
      if (network.kind_of(rule).premises == 1) {
        EXPECT_EQ(network.rule(rule).record->premise2, "dummy");
      }
    }
  }
}

// A text first asked about after the compilation gets a node that concludes
// nothing, is no terminal node and has no answer, and the rules of the nodes
// before it stay where they were.
class SmallNetwork : public testing::Test, protected RuleSetFacts {};

TEST_F(SmallNetwork, ANodeNumberedAfterTheCompilationConcludesNothing) {
  terminal("t");
  simple("a", "t", 0.5);
  simple("a", "b", 0.5);
  ImplicationNetwork network(kb);
  const auto a = network.node_of("a");
  const auto before = network.rules_of(a);
  for (const char* text : {"later", "later still"}) {
    const auto node = network.node_of(text);
    const auto [first, last] = network.rules_of(node);
    EXPECT_EQ(first, last) << text;
    EXPECT_FALSE(network.is_terminal(node)) << text;
    EXPECT_EQ(network.answer_of(node), std::nullopt) << text;
    EXPECT_FALSE(network.on_path(node)) << text;
  }
  EXPECT_EQ(network.rules_of(a), before);
  EXPECT_EQ(before.second - before.first, 2u);
  EXPECT_TRUE(network.is_terminal(network.node_of("t")));
}

}  // namespace
}  // namespace voq
