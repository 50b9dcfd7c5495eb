// `voq consult --explain`: the explanation tree as text and as JSON, checked
// against a fixture worked out by hand, and the reasons given for what
// produced nothing.
#include "shell/explanation_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "shell/consult_command.h"
#include "support/scratch_directory.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = fs::path(VOQ_SOURCE_DIR) / "tests/shell/explain";

struct Explained {
  int status;
  std::string out, messages;
};

Explained consult_explained(const std::string& rules, const std::string& answers, bool json) {
  ConsultOptions options;
  options.rules_file = rules;
  options.answers_file = answers;
  options.json = json;
  options.explain = true;
  std::istringstream nothing_typed;
  std::ostringstream out, messages;
  const int status = consult_command(options, nothing_typed, out, messages);
  return {status, out.str(), messages.str()};
}

// explain/flu.rul answered by explain/flu.answers. The contributions to flu,
// simple implications first and then the AND implication, each front to end:
//   fever y = 1, reversible, K 1:     ((1 x 1) x 1) x 1 = 1
//   rash n = -1, reversible, K 1:     ((1 x 1) x -1) x 1 = -1
//   cough -0.6, not reversible, K 0.5: the factor is tested on -0.6 itself,
//     which is negative, so it is 0: ((1 x 0.5) x -0.6) x 0 = 0
//   aches 0.9 AND NOT chills 0.3, reversible, K 0.8: the signed premises are
//     0.9 and -0.3, the smaller is -0.3, factor 1: (-0.3 x 0.8) x 1 = -0.24
// Combined in that order: 1 with -1 cancel to 0 (full-strength opposites);
// 0 with 0 is 0 + 0 - 0 = 0; 0 with -0.24 is (0 - 0.24) / (1 - min(0, 0.24))
// = -0.24. So flu is -0.24, whereas 1 and -1 met last would have given 0.
// risk: temp is 5, and 5 / 0 divides by zero, so its only implication fails
// and risk has no certainty.
TEST(ConsultExplanation, ShowsTheArithmeticWorkedOutByHand) {
  const std::string rules = (fixtures / "flu.rul").string();
  const std::string answers = (fixtures / "flu.answers").string();
  const Explained text = consult_explained(rules, answers, false);
  EXPECT_EQ(text.status, consult_succeeded) << text.messages;
  EXPECT_EQ(text.out, file_bytes(fixtures / "flu.explained"));

  const Explained json = consult_explained(rules, answers, true);
  EXPECT_EQ(json.status, consult_succeeded) << json.messages;
  const auto document = nlohmann::ordered_json::parse(json.out);
  EXPECT_EQ(document["explanation"],
            nlohmann::ordered_json::parse(file_bytes(fixtures / "flu.explanation.json")));
  EXPECT_EQ(document["results"], nlohmann::ordered_json::parse(R"([
    {"hypothesis": "flu", "certainty": -0.24}])"));
}

TEST(ConsultExplanation, SaysWhyAnImplicationProducedNothing) {
  const struct {
    const char* name;
    const char* rule;  // concludes "h"
    const char* answers;
    const char* expected;  // a line of the explanation
  } cases[] = {
      {"premise without certainty", R"("s","r","h","pos","nowhere","dummy","dummy",0.9)", "",
       "    produces nothing: premise 1 \"nowhere\" has no certainty\n"
       "  why not: none of its implications produced a contribution and it is not a terminal "
       "node\n"},
      {"premise concluded by nothing", R"("s","r","h","pos","nowhere","dummy","dummy",0.9)", "",
       "    \"nowhere\": no certainty\n"
       "      why not: no implication concludes it and it is not a terminal node\n"},
      {"second premise without certainty", R"("a","r","h","pos","c","pos","nowhere",0.9)", "c\ty\n",
       "    produces nothing: premise 2 \"nowhere\" has no certainty\n"},
      {"variable without value", R"("f","r","h","pos","dose / weight > 2","dummy","dummy",0.9)",
       "$dose\t4\n$weight\tabc\n",
       "    left side dose/weight (dose = 4): fails, the variable weight has no value\n"
       "    produces nothing: the formula fails: left side, the variable weight has no value\n"},
      {"syntax fault", R"("f","r","h","pos","(x > 3","dummy","dummy",0.9)", "$x\t5\n",
       "    left side (x (x = 5): fails, syntax fault at \"(\": a parenthesis without its "
       "partner\n"},
      {"missing operand", R"("f","r","h","pos","x * > 3","dummy","dummy",0.9)", "$x\t5\n",
       "    left side x* (x = 5): fails, syntax fault at \"*\": an operand is missing\n"},
      {"no relational operator", R"("f","r","h","pos","x + 1","dummy","dummy",0.9)", "$x\t5\n",
       "    left side x+1 (x = 5) = 6\n    right side empty, so without a value\n"},
      {"unknown relational operator", R"("f","r","h","pos","x >> 3","dummy","dummy",0.9)",
       "$x\t5\n", "    5 >> 3: \">>\" is no relational operator, so it never holds: -1\n"},
      {"unknown reversibility", R"("s","R","h","pos","c","dummy","dummy",0.9)", "c\ty\n",
       "    produces nothing: the reversibility \"R\" is not r or n\n"},
  };
  ScratchDirectory scratch{"explain"};
  for (const auto& c : cases) {
    const fs::path rules = scratch.path() / "h.rul", answers = scratch.path() / "h.answers";
    make_file(rules, std::string("hypothesis_node(\"h\")\r\nterminal_node(\"c\")\r\nvoq(") +
                         c.rule + ")\r\n");
    make_file(answers, c.answers);
    const Explained explained = consult_explained(rules.string(), answers.string(), false);
    EXPECT_EQ(explained.status, consult_succeeded) << c.name << ": " << explained.messages;
    EXPECT_NE(explained.out.find(c.expected), std::string::npos) << c.name << "\n" << explained.out;
  }
}

// A chain deeper than an explanation goes: the node at the bound keeps its
// certainty, and what lies below it is left out, so that the lines do not
// grow with the square of the depth.
TEST(ConsultExplanation, StopsAtItsDepthBound) {
  ScratchDirectory scratch{"explain"};
  std::string rules = "hypothesis_node(\"n0\")\r\nterminal_node(\"n500\")\r\n";
  for (int node = 0; node < 500; ++node)
    rules += "voq(\"s\",\"r\",\"n" + std::to_string(node) + "\",\"pos\",\"n" +
             std::to_string(node + 1) + "\",\"dummy\",\"dummy\",1)\r\n";
  make_file(scratch.path() / "chain.rul", rules);
  make_file(scratch.path() / "chain.answers", "n500\t0.5\n");
  const Explained explained = consult_explained((scratch.path() / "chain.rul").string(),
                                                (scratch.path() / "chain.answers").string(), false);
  EXPECT_EQ(explained.status, consult_succeeded) << explained.messages;
  const std::string bound_node = std::string(2 * 2 * (explained_depth - 1), ' ') + "\"n" +
                                 std::to_string(explained_depth - 1) + "\": 0.5\n";
  EXPECT_NE(explained.out.find(bound_node + std::string(bound_node.find('"') + 2, ' ') +
                               "how: left out, deeper than 100 levels\n"),
            std::string::npos)
      << explained.out.substr(0, 2000);
  EXPECT_EQ(explained.out.find("\"n" + std::to_string(explained_depth) + "\""), std::string::npos);
}

}  // namespace
}  // namespace voq
