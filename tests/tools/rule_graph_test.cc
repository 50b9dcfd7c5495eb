#include "tools/rule_graph.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <sstream>

#include "process/process.h"
#include "support/scratch_directory.h"
#include "tools/tool_commands.h"

namespace voq {
namespace {

const std::string fixtures = VOQ_TOOLS_FIXTURES;

// The exit status of dot drawing the graph of nasty.dot into nasty.svg, its
// complaints written to dot-errors; empty when it could not be run.
std::optional<int> draw_with_dot() {
  const int errors = open("dot-errors", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const auto child =
      start_program({"dot", "-Tsvg", "nasty.dot", "-o", "nasty.svg"}, {-1, -1, errors, {}});
  close(errors);
  return child ? wait_for_exit(*child) : std::nullopt;
}

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Texts with quotes, backslashes, braces, a line feed, angle brackets, a
// character reference that must stay text and
// code page 437 letters and box lines (0x82 e acute, 0xE1 sharp s, 0xC4 a
// horizontal line) in nodes and in a formula.
TEST(RuleGraph, WritesTextsThatDotReadsBack) {
  ScratchDirectory scratch{"graph"};
  make_file(
      "nasty.rul",
      "hypothesis_node(\"say \\\"hi\\\" {now}\")\n"
      "hypothesis_node(\"back\\\\slash\\nnext line\\\\\")\n"
      "voq(\"s\",\"r\",\"say \\\"hi\\\" {now}\",\"neg\",\"caf\x82 \xe1 \xc4\xc4 <b> & &amp; ]\","
      "\"dummy\",\"dummy\",0.5)\n"
      "voq(\"f\",\"r\",\"back\\\\slash\\nnext line\\\\\",\"pos\",\"x < \\\"3\\\" {\",\"dummy\","
      "\"dummy\",1)\n"
      "terminal_node(\"caf\x82 \xe1 \xc4\xc4 <b> & &amp; ]\")\n");
  std::ostringstream out, messages;
  ASSERT_EQ(graph_command({"nasty.rul", "", LinesChoice::from_locale}, out, messages),
            tool_succeeded);
  const std::string dot = out.str();
  EXPECT_TRUE(has_line(dot,
                       "  n1 [label=\"say \\\"hi\\\" {now}\", shape=box, style=filled, "
                       "peripheries=2, fillcolor=white];"))
      << dot;
  EXPECT_TRUE(has_line(dot,
                       "  n2 [label=\"back\\\\slash\\nnext line\\\\\", shape=box, "
                       "style=filled, peripheries=2, fillcolor=white];"))
      << dot;
  EXPECT_TRUE(has_line(
      dot,
      "  n3 [label=\"caf\xc3\xa9 \xc3\x9f \xe2\x94\x80\xe2\x94\x80 <b> &amp; &amp;amp; ]\", "
      "shape=box, style=\"rounded,filled\", fillcolor=white];"))
      << dot;
  EXPECT_TRUE(has_line(dot, "  f2 [label=\"x < \\\"3\\\" {\", shape=note];")) << dot;
  make_file("nasty.dot", dot);
  ASSERT_EQ(draw_with_dot(), 0) << file_bytes("dot-errors");
  EXPECT_EQ(file_bytes("dot-errors"), "");
  EXPECT_NE(file_bytes("nasty.svg").find("caf\xc3\xa9 \xc3\x9f"), std::string::npos);
  EXPECT_NE(file_bytes("nasty.svg").find("&lt;b&gt; &amp; &amp;amp; ]"), std::string::npos);
}

// Junctions for AND and OR, a note for a formula, negated premises dashed,
// the rule certainty on the edge into the conclusion; with answers the node
// colours follow the signs of the certainties worked out in rule_tree_test.
TEST(RuleGraph, DrawsRulesAsJunctionsAndColoursNodesBySign) {
  std::ostringstream out, messages;
  ASSERT_EQ(graph_command({fixtures + "/tow.rul", fixtures + "/tow.answers", LinesChoice::ascii},
                          out, messages),
            tool_succeeded)
      << messages.str();
  const std::string dot = out.str();
  for (const std::string line : {
           "  n1 [label=\"the engine will not start\\n-0.53828571429\", shape=box, style=filled, "
           "peripheries=2, fillcolor=lightpink];",
           "  n3 [label=\"nothing concludes this\\nno certainty\", shape=box, style=filled, "
           "peripheries=2, fillcolor=white];",
           "  n4 [label=\"the battery is fine\\n0.846\", shape=ellipse, style=filled, "
           "fillcolor=palegreen];",
           "  n4 -> n1 [label=\"NOT 0.8\", style=dashed, arrowtail=odot, dir=both];",
           "  j2 [label=AND, shape=circle, fontsize=9, width=0.3, margin=0.02];",
           "  n4 -> j2 [label=\"\"];",
           "  n5 -> j2 [label=\"NOT\", style=dashed, arrowtail=odot, dir=both];",
           "  j2 -> n1 [label=\"0.6\"];",
           "  f3 [label=\"temperature < -20\", shape=note];",
           "  f3 -> n1 [label=\"0.3\"];",
           "  j4 [label=OR, shape=circle, fontsize=9, width=0.3, margin=0.02];",
           "  n4 -> n2 [label=\"-0.5\"];",
       })
    EXPECT_TRUE(has_line(dot, line)) << line << "\n" << dot;
}

TEST(RuleGraph, LeavesOutWhatTheEngineNeverApplies) {
  RuleModel model;
  model.hypotheses = {{"h", 1}};
  model.implications = {{"x", "r", "h", "pos", "t", "dummy", "dummy", 0.5, 2},
                        {"f", "r", "h", "pos", "x > 1", "pos", "t", 0.5, 3}};
  EXPECT_EQ(graph_dot(model).find("->"), std::string::npos) << graph_dot(model);
}

}  // namespace
}  // namespace voq
