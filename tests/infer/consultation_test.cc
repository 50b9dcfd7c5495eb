// Whole consultations on a plain console: result screens, hypotheses without
// a certainty, and a run that stops on a rule set it cannot evaluate.
#include "infer/consultation.h"

#include <gtest/gtest.h>

#include <sstream>

#include "screen/plain_console.h"
#include "support/rule_set_facts.h"
#include "support/table_facts.h"

namespace voq {
namespace {

const std::string how_prompt = "\nType h(how) conclusion, or c(continue).\n";

// The text stops before the answer, so a test appends the echoed key itself, as in question("p") +
// "y".
std::string question(const std::string& condition) {
  return "\nFor this condition:\n\n    " + condition +
         "\n\nType y(yes), n(no), or w(why),\n or give a certainty (-1.0 to +1.0).\n\n";
}

// The final "c" is the echo of the key that leaves the screen, so each expected result uses up one
// "c" line of the keys passed to run().
std::string result(const std::string& hypothesis, const std::string& certainty) {
  return "For this hypothesis: \n    " + hypothesis + "\nThe certainty is:  " + certainty + "\n\n" +
         how_prompt + "c\n";
}

class Consultation : public testing::Test, protected RuleSetFacts {
 protected:
  // One run as the menu starts it: fresh consultation tables, rule set kept.
  std::string run(const std::string& keys) {
    input.str(keys);
    // str() replaces the text but keeps the stream's state flags; without clear(), a run that hit
    // the end of input would make the next one read nothing.
    input.clear();
    output.str("");
    kb.clear_consultation_state();
    kb.clear_formula_stacks();
    run_consultation(kb, console);
    return output.str();
  }
  std::vector<Danswer> danswer() const { return facts(kb.danswer); }
  std::istringstream input;
  std::ostringstream output;
  // Declared after both streams because members are initialised in declaration order and the
  // console is built from them.
  PlainConsole console{input, output};
};

TEST_F(Consultation, ShowsOneScreenPerHypothesisWithACertainty) {
  for (const char* text : {"A", "B", "C"}) hypothesis(text);
  terminal("p");
  terminal("q");
  simple("A", "p", 0.875);
  // With "n", the answer -1 contributes 0 rather than -0.8. C therefore still has a certainty and
  // gets a screen, while B, with no rule and no terminal node, gets none.
  simple("C", "q", 0.8, "n");
  EXPECT_EQ(run("y\nn\nc\nc\n"),
            question("p") + "y" + question("q") + "n" + result("A", "0.875") + result("C", "0"));
  EXPECT_EQ(danswer(), (std::vector<Danswer>{{"A", 0.875}, {"C", 0.0}}));
}

TEST_F(Consultation, EvaluatesAHypothesisListedTwiceButAsksOnce) {
  hypothesis("A");
  hypothesis("A");
  terminal("p");
  simple("A", "p", 1.0);
  EXPECT_EQ(run("0.5\nc\nc\n"), question("p") + "0.5" + result("A", "0.5") + result("A", "0.5"));
  // The second evaluation reuses the stored answer for p but applies the rule again, hence one
  // evidence fact and two infer_summary facts.
  EXPECT_EQ(kb.evidence.size(), 1u);
  EXPECT_EQ(kb.infer_summary.size(), 2u);
}

TEST_F(Consultation, AsksAgainInTheNextRun) {
  hypothesis("A");
  terminal("A");
  EXPECT_EQ(run("y\nc\n"), question("A") + "y" + result("A", "1"));
  EXPECT_EQ(run("n\nc\n"), question("A") + "n" + result("A", "-1"));
  EXPECT_EQ(danswer(), (std::vector<Danswer>{{"A", -1.0}}));
}

TEST_F(Consultation, EndsQuietlyWithoutResults) {
  EXPECT_EQ(run(""), "");
  hypothesis("unknown");
  EXPECT_EQ(run(""), "");
  EXPECT_TRUE(kb.danswer.empty());
}

TEST_F(Consultation, StopsOnACircularRuleSetAndKeepsIt) {
  hypothesis("ok");
  hypothesis("a");
  terminal("p");
  simple("ok", "p", 1.0);
  simple("a", "b", 1.0);
  simple("b", "a", 1.0);
  // All hypotheses are evaluated before the first result screen, so the stop at "a" means "ok" is
  // never shown, although its 1.0 is already in danswer.
  EXPECT_EQ(run("y\nx"), question("p") + "y" +
                             "The rule set is circular: a needs b needs a.\n\n"
                             "   Hit any key to continue.");
  EXPECT_EQ(kb.voq.size(), 3u);
  EXPECT_EQ(kb.hypothesis_node.size(), 2u);
  EXPECT_TRUE(kb.dbvoq.empty());
  EXPECT_TRUE(kb.tdbvoq.empty());
  EXPECT_FALSE(kb.adjustflag_present());
  EXPECT_EQ(danswer(), (std::vector<Danswer>{{"ok", 1.0}}));
}

// The message breaks between words to fit the consultation window.
TEST_F(Consultation, StopsOnCertaintiesThatCannotBeCombined) {
  hypothesis("h");
  terminal("p");
  terminal("q");
  // Answering y gives 1 * 1.5 = 1.5 and n gives -1 * 1.0 = -1, the pair named in the message.
  simple("h", "p", 1.5);
  simple("h", "q", 1.0);
  EXPECT_EQ(run("y\nn\nx"), question("p") + "y" + question("q") + "n" +
                                "The certainties 1.5 and -1 cannot be combined: that would\n"
                                "divide by zero.\n\n   Hit any key to continue.");
  EXPECT_TRUE(kb.danswer.empty());
}

}  // namespace
}  // namespace voq
