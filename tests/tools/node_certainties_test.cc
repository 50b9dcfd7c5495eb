/*
 * Checks the certainties that a consultation leaves on the nodes of a rule file, given a file of
 * answers. One test reads the car example into a model and compares each node's certainty with a
 * fixed table. The other writes small rule and answers files to a scratch folder and checks the
 * error text that comes back in place of certainties.
 */
#include "tools/node_certainties.h"

#include <gtest/gtest.h>

#include "support/scratch_directory.h"

namespace voq {
namespace {

const std::string examples = VOQ_EXAMPLES;

// The hypotheses get exactly what `voq consult` gives them (car.expect), the
// terminal nodes their answers.
TEST(ConsultationCertainties, GivesEachNodeTheEnginesCertainty) {
  const auto model = read_rule_model(examples + "/car.rul");
  ASSERT_TRUE(model.has_value());
  const auto reading =
      consultation_certainties(examples + "/car.rul", examples + "/car.answers", *model);
  ASSERT_TRUE(reading.certainties.has_value()) << reading.error;
  const NodeCertainties expected = {{"the battery is flat", 0.88},
                                    {"the starter motor is faulty", 0},
                                    {"the car is out of fuel", 0.18},
                                    {"the headlights are dim", 1},
                                    {"the engine turns over when the key is turned", -1},
                                    {"there is a click when the key is turned", -1},
                                    {"the fuel gauge shows empty", -1},
                                    {"the engine died while driving", 0.2}};
  // Equal sizes and the lookups below together mean that both sides hold the same nodes. The loop
  // walks the expected nodes, so it would not notice an extra one.
  ASSERT_EQ(reading.certainties->size(), expected.size());
  for (const auto& [node, certainty] : expected) {
    ASSERT_TRUE(reading.certainties->contains(node)) << node;
    EXPECT_NEAR(reading.certainties->at(node), certainty, 1e-9) << node;
  }
}

TEST(ConsultationCertainties, SaysWhyTheConsultationCannotGiveThem) {
  ScratchDirectory scratch{"certainties"};
  make_file("flu.rul",
            "hypothesis_node(\"flu\")\n"
            "voq(\"s\",\"r\",\"flu\",\"pos\",\"fever\",\"dummy\",\"dummy\",0.8)\n"
            "terminal_node(\"fever\")\n");
  make_file("stops.rul", "hypothesis_node(\"flu\")\nvoq(\"s\")\nterminal_node(\"fever\")\n");
  make_file("none.answers", "");
  make_file("bad.answers", "fever\tperhaps\n");
  const struct {
    std::string rules, answers, error;
  } cases[] = {
      {"flu.rul", "none.answers", "the answers file gives no answer for the question about fever"},
      {"flu.rul", "bad.answers",
       "bad.answers, line 1: the answer perhaps was refused by the question about "
       "fever"},
      {"stops.rul", "none.answers",
       "stops.rul, line 2: expected \",\" after the kind; the load stops there"},
  };
  for (const auto& c : cases) {
    // An empty model is enough here: the expected errors are about the two named files, and no
    // certainties come back.
    const auto reading = consultation_certainties(c.rules, c.answers, RuleModel());
    EXPECT_FALSE(reading.certainties.has_value());
    EXPECT_EQ(reading.error, c.error);
  }
}

}  // namespace
}  // namespace voq
