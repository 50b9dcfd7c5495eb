// The how dialogue, compared as transcripts.
#include "dialogue/how_explanation.h"

#include <gtest/gtest.h>

#include <sstream>

#include "screen/plain_console.h"

namespace voq {
namespace {

const std::string prompt = "\nType h(how) conclusion, or c(continue).\n";

class HowExplanation : public testing::Test {
 protected:
  // The names differ in what is known of them: flu is concluded by two rules, fever has an answer,
  // and cough is just a premise, so asking how about cough finds nothing.
  HowExplanation() {
    kb.hypothesis_node.add_end({"flu"});
    kb.terminal_node.add_end({"fever"});
    kb.evidence.add_front({"fever", -1.0});
    // The number after the rule, 0.25, is the certainty the dialogue reports; the rule's own 0.5
    // does not appear in the transcript.
    kb.infer_summary.add_end({{"o", "r", "flu", "pos", "fever", "neg", "cough", 0.5}, 0.25});
    kb.infer_summary.add_end({{"s", "r", "flu", "pos", "chills", "dummy", "dummy", 1.0}, 0.8});
  }
  // The dialogue for "flu" with the lines typed; the transcript after the
  // first prompt and echo.
  std::string transcript(const std::string& keys) {
    // The added "c" ends the dialogue, so callers pass just the lines before it and expect a last
    // prompt and "c" in the result.
    input.str(keys + "c\n");
    EXPECT_TRUE(how_dialogue(kb, console, "flu"));
    return output.str();
  }
  // What explain_how writes for one line; the line never ends the dialogue.
  std::string explain_how_transcript(const std::string& line) {
    // Emptying the output first lets one test ask several times and compare each result alone.
    output.str("");
    EXPECT_FALSE(explain_how(kb, console, line));
    return output.str();
  }
  KnowledgeBase kb;
  std::istringstream input;
  std::ostringstream output;
  PlainConsole console{input, output};
};

// Polarity is left out: fever is negated in the first rule but shown plainly. The unused second
// premise of the simple rule is printed as "dummy".
const std::string flu_rules =
    "The rule(s) that bear upon this conclusion are: \n\n"
    "Concluded:  flu\n from an or implication\n premise 1 was: fever\n premise 2 was: cough\n"
    "The certainty from use of this rule alone was: 0.25\n\n"
    "Concluded:  flu\n from a simple implication\n premise 1 was: chills\n"
    " premise 2 was: dummy\nThe certainty from use of this rule alone was: 0.8\n\n";

TEST_F(HowExplanation, ListsEveryRuleBehindAConclusionInRecordedOrder) {
  EXPECT_EQ(transcript("h flu\n"), prompt + "h flu\n" + flu_rules + prompt + "c\n");
}

TEST_F(HowExplanation, PassesOverTheFirstWordAndTheBlanksAfterIt) {
  // In "?flu" the mark counts as the first word by itself, with no blank needed after it. Leading
  // blanks and a tab as separator are passed over too.
  for (std::string line : {"how flu", "h    flu", "  x\tflu", "?flu"})
    EXPECT_EQ(explain_how_transcript(line), flu_rules) << line;
}

// The conclusion is the rest of the line from its second word on, blanks
// inside it kept as typed.
TEST_F(HowExplanation, TakesTheWholeRestOfTheLineAsTheConclusion) {
  kb.infer_summary.add_end({{"s", "r", "stay  in bed", "pos", "flu", "dummy", "dummy", 1.0}, 0.3});
  const std::string rules =
      "The rule(s) that bear upon this conclusion are: \n\nConcluded:  stay  in bed\n"
      " from a simple implication\n premise 1 was: flu\n premise 2 was: dummy\n"
      "The certainty from use of this rule alone was: 0.3\n\n";
  EXPECT_EQ(explain_how_transcript("h stay  in bed"), rules);
  EXPECT_EQ(explain_how_transcript("how   stay  in bed"), rules);
  // One blank where the stored conclusion has two makes a different text, so nothing matches.
  EXPECT_EQ(explain_how_transcript("h stay in bed"), "");
}

TEST_F(HowExplanation, ReportsTheAnswerGivenForACondition) {
  // Fever is no rule's conclusion; the report comes from the evidence, where -1.0 is written as
  // -1.
  EXPECT_EQ(transcript("h fever\n"), prompt + "h fever\n" +
                                         "You told me that: \n   fever\nwith a certainty of: -1\n" +
                                         prompt + "c\n");
}

TEST_F(HowExplanation, WritesNothingForALineThatNamesNothingKnown) {
  // Matching is exact: "h flu " keeps its trailing blank and "h Flu" its capital, so neither finds
  // flu. "C", "c " and "continue" do not end the dialogue either; the plain "c" on the next line
  // does.
  for (std::string line : {"", "h", "flu", "h flu ", "h Flu", "h cough", "C", "c ", "continue"}) {
    output.str("");
    input.str(line + "\nc\n");
    // Setting new text does not reset the stream's state, so an end-of-input flag left from the
    // round before would make the reads fail.
    input.clear();
    EXPECT_TRUE(how_dialogue(kb, console, "flu"));
    EXPECT_EQ(output.str(), prompt + line + "\n" + prompt + "c\n") << '"' << line << '"';
  }
}

TEST_F(HowExplanation, StopsARecordOfUnknownKindAfterItsConclusion) {
  // The line break order shows where the record stops: its conclusion is written, its premise "p"
  // is not, and the next record follows at once.
  kb.infer_summary.add_end({{"X", "r", "odd", "pos", "p", "dummy", "dummy", 1.0}, 1.0});
  kb.infer_summary.add_end({{"s", "r", "odd", "pos", "q", "dummy", "dummy", 1.0}, 0.5});
  EXPECT_EQ(explain_how_transcript("h odd"),
            "The rule(s) that bear upon this conclusion are: \n\nConcluded:  odd\n"
            "Concluded:  odd\n from a simple implication\n premise 1 was: q\n"
            " premise 2 was: dummy\nThe certainty from use of this rule alone was: 0.5\n\n");
}

TEST_F(HowExplanation, RunsOnlyForAHypothesis) {
  // Fever is a terminal node, not a hypothesis, so the call returns false before a prompt is
  // written or a key is needed.
  EXPECT_FALSE(how_dialogue(kb, console, "fever"));
  EXPECT_EQ(output.str(), "");
}

}  // namespace
}  // namespace voq
