#include "tools/rule_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/scratch_directory.h"
#include "tools/tool_commands.h"

namespace voq {
namespace {

const std::string fixtures = VOQ_TOOLS_FIXTURES;

// network.rul holds a node shared by two hypotheses and by two rules of one
// of them, a premise nothing concludes, a terminal node that also has a rule,
// a formula, negated premises, a cycle and a hypothesis with no rule.
TEST(RuleTree, DrawsEachNetworkOnceFromEveryHypothesis) {
  const struct {
    LinesChoice lines;
    std::string expected;
  } cases[] = {{LinesChoice::box_drawing, "network.tree"},
               {LinesChoice::ascii, "network.ascii-tree"}};
  for (const auto& c : cases) {
    std::ostringstream out, messages;
    EXPECT_EQ(tree_command({fixtures + "/network.rul", "", c.lines}, out, messages),
              tool_succeeded);
    EXPECT_EQ(out.str(), file_bytes(fixtures + "/" + c.expected)) << c.expected;
    EXPECT_EQ(messages.str(), "");
  }
}

// The certainties worked by hand: "the battery is fine" is OR(max(-1, 0.94))
// x 0.9 = 0.846, where "fuel is left" combines 0.9 (its rule) with the
// answer 0.4 to 0.94. The engine gets -0.6768 (the NOT rule), +0 (the AND
// rule, non-reversible at min(0.846, -0.94) < 0) and 0.3 (the formula holds
// at -25): (-0.6768 + 0) / 1 = -0.6768, then (-0.6768 + 0.3) / 0.7.
TEST(RuleTree, ShowsTheCertaintyOfEveryNodeInTheConsultation) {
  std::ostringstream out, messages;
  EXPECT_EQ(
      tree_command({fixtures + "/tow.rul", fixtures + "/tow.answers", LinesChoice::box_drawing},
                   out, messages),
      tool_succeeded)
      << messages.str();
  EXPECT_EQ(out.str(), file_bytes(fixtures + "/tow.tree"));
}

// Every line repeats the branches above it, so a long chain would take memory
// in the square of its length: the tree stops indenting at a hundred nodes.
TEST(RuleTree, CutsAChainTooDeepToIndent) {
  RuleModel model;
  model.hypotheses = {{"n0", 1}};
  for (int node = 0; node < 150; ++node)
    model.implications.push_back({"s", "r", "n" + std::to_string(node), "pos",
                                  "n" + std::to_string(node + 1), "dummy", "dummy", 1, 0});
  const std::string tree = rule_tree(model, TreeLines::ascii);
  EXPECT_TRUE(tree.ends_with("`-- [simple 1 r] n100  (its rules lie too deep to show)\n"))
      << tree.substr(tree.size() - 200);
  EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'), 101);
}

TEST(RuleTree, RefusesARuleSetItCannotShow) {
  ScratchDirectory scratch{"tree"};
  make_file("loop.rul",
            "hypothesis_node(\"a\")\n"
            "voq(\"s\",\"r\",\"a\",\"pos\",\"a\",\"dummy\",\"dummy\",1)\n");
  make_file("stop.rul", "hypothesis_node(\"a\")\nvoq(\"s\")\n");
  make_file("a.answers", "");
  const struct {
    NetworkOptions options;
    int status;
    std::string message;
  } cases[] = {
      {{"missing.rul", "", LinesChoice::ascii},
       tool_usage_error,
       "voq tree: cannot read missing.rul: No such file or directory\n"},
      {{"stop.rul", "", LinesChoice::ascii},
       tool_found_error,
       "voq tree: stop.rul, line 2: expected \",\" after the kind; the load stops there\n"},
      {{"loop.rul", "missing.answers", LinesChoice::ascii},
       tool_usage_error,
       "voq tree: cannot read missing.answers: No such file or directory\n"},
      {{"loop.rul", "a.answers", LinesChoice::ascii},
       tool_found_error,
       "voq tree: The rule set is circular: a needs a.\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, messages;
    EXPECT_EQ(tree_command(c.options, out, messages), c.status) << c.message;
    EXPECT_EQ(messages.str(), c.message);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace voq
