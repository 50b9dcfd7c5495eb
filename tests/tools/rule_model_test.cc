/*
 * Checks how a rule file is read into a model: which table each fact lands in, the line it keeps,
 * and where reading ends. The tests write their rules through one helper and look at the model it
 * returns. They tell apart a missing file, an empty one, a malformed line and a harmless blank
 * line at the end.
 */
#include "tools/rule_model.h"

#include <gtest/gtest.h>

#include "support/scratch_directory.h"

namespace voq {
namespace {

struct RuleModelTest : ::testing::Test {
  ScratchDirectory scratch{"rule_model"};

  // If reading fails, the test is marked as failed but still gets an empty model, so callers never
  // touch an empty optional.
  RuleModel model_of(const std::string& rules) {
    make_file("rules.rul", rules);
    auto model = read_rule_model("rules.rul");
    EXPECT_TRUE(model.has_value());
    return model.value_or(RuleModel());
  }
};

// Tables interleaved, consultation facts between them (one holding a nested
// voq term), CR LF and LF line ends mixed.
TEST_F(RuleModelTest, GivesEachFactTheLineItStandsOn) {
  const RuleModel model = model_of(
      "terminal_node(\"t1\")\r\n"
      "voq(\"s\",\"r\",\"h\",\"pos\",\"t1\",\"dummy\",\"dummy\",0.5)\r\n"
      "infer_summary(voq(\"s\",\"r\",\"h\",\"pos\",\"t1\",\"dummy\",\"dummy\",0.5),0.5)\n"
      "hypothesis_node(\"h\")\n"
      "evidence(\"t1\",1)\n"
      "voq(\"f\",\"n\",\"h\",\"neg\",\"x > 1\",\"dummy\",\"dummy\",-0.25)\n"
      "definer(\"x\",\"y * 2\")\n"
      "terminal_node(\"t2\")\n"
      "varvalue(\"y\",3)\n"
      "\n");
  ASSERT_EQ(model.implications.size(), 2u);
  EXPECT_EQ(model.implications[0].line, 2u);
  EXPECT_EQ(model.implications[1].line, 6u);
  EXPECT_EQ(model.implications[1].polarity1, "neg");
  EXPECT_EQ(model.implications[1].premise1, "x > 1");
  EXPECT_EQ(model.implications[1].certainty, -0.25);
  ASSERT_EQ(model.terminals.size(), 2u);
  EXPECT_EQ(model.terminals[1].text, "t2");
  EXPECT_EQ(model.terminals[1].line, 8u);
  ASSERT_EQ(model.hypotheses.size(), 1u);
  EXPECT_EQ(model.hypotheses[0].line, 4u);
  ASSERT_EQ(model.general_formulas.size(), 1u);
  EXPECT_EQ(model.general_formulas[0].expression, "y * 2");
  EXPECT_EQ(model.general_formulas[0].line, 7u);
  ASSERT_EQ(model.variable_values.size(), 1u);
  EXPECT_EQ(model.variable_values[0].line, 9u);
  // The blank last line stops the load without losing anything.
  EXPECT_FALSE(model.malformed.has_value());
  EXPECT_FALSE(model.empty_file);
}

TEST_F(RuleModelTest, KeepsTheFactsBeforeAMalformedLine) {
  const RuleModel model = model_of(
      "hypothesis_node(\"h\")\n"
      "hypothesis_node(\"h2\"\n"
      "hypothesis_node(\"h3\")\n");
  ASSERT_EQ(model.hypotheses.size(), 1u);
  ASSERT_TRUE(model.malformed.has_value());
  EXPECT_EQ(model.malformed->line, 2u);
  EXPECT_EQ(model.malformed->reason, "expected \")\" after the text");
}

TEST_F(RuleModelTest, ReadsNothingFromAFileThatCannotBeOpened) {
  EXPECT_FALSE(read_rule_model("no-such.rul").has_value());
  // An empty file still gives a model, with a flag set, unlike a file that cannot be opened.
  EXPECT_TRUE(model_of("").empty_file);
}

}  // namespace
}  // namespace voq
