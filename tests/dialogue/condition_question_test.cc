// Questions to the user and the why walk, compared as transcripts.
#include "dialogue/condition_question.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "screen/plain_console.h"
#include "support/table_facts.h"

namespace voq {
namespace {

// A plain console that remembers the answers it was told of and may hold
// prepared ones.
class RecordingConsole : public PlainConsole {
 public:
  using PlainConsole::PlainConsole;
  std::optional<std::string> prepared_answer(std::string_view subject) override {
    // The list is searched from the front, so with two entries for one subject the earlier one is
    // returned.
    for (const auto& [prepared_subject, answer] : prepared)
      if (prepared_subject == subject) return answer;
    return std::nullopt;
  }
  void record_answer(std::string_view subject, std::string_view answer) override {
    // The pair is built from the views as two owned strings, so what is recorded stays valid after
    // the caller's text is gone.
    recorded.emplace_back(subject, answer);
  }
  std::vector<std::pair<std::string, std::string>> prepared;
  std::vector<std::pair<std::string, std::string>> recorded;
};

// The whole text is written again for a repeated question, so the expected transcripts count the
// askings by how often this string occurs.
const std::string question =
    "\nFor this condition:\n\n    it rains\n\nType y(yes), n(no), or w(why),\n"
    " or give a certainty (-1.0 to +1.0).\n\n";
const std::string why_prompt =
    "\n\nTo see the reason for these questions, or for this processing.\n"
    "type w(why).  Otherwise type c(continue).\n";
const std::string any_key = "\n\n   Hit any key to continue.";

// The chain while "it rains" is asked: the inner rule needs it, the outer
// rule needs the inner one's conclusion.
const VoqRecord outer{"a", "r", "stay in", "pos", "umbrella needed", "pos", "cold", 0.6};
const VoqRecord inner{"s", "r", "umbrella needed", "pos", "it rains", "dummy", "dummy", 0.8};
const std::string outer_explained =
    "\nI am trying to use an inference rule of the type \n"
    " an and implication, to support the conclusion: \n    stay in\n"
    "Premise 1 is: umbrella needed\n    This premise will be used as you see it.\n"
    "Premise 2 is: cold\n    This premise will be used as you see it.\n"
    "The certainty of the implication is: 0.6\n";
// The inner rule's second premise is a dummy, so no "Premise 2" lines are expected, unlike for the
// outer rule.
const std::string inner_explained =
    "\nI am trying to use an inference rule of the type \n"
    "simple implication, to support the conclusion: \n    umbrella needed\n"
    "Premise 1 is: it rains\n    This premise will be used as you see it.\n"
    "The certainty of the implication is: 0.8\n";

// Members are initialized in the order they are declared, so the console has to stay below the two
// streams it is built on.
struct Session {
  explicit Session(const std::string& keys) : input(keys) {}
  // As the evaluator does it: the implication tried last is at the front.
  void pursue(const VoqRecord& record) {
    // Both tables get the record, because chain_is_whole compares them with each other. Pursuing
    // outer and then inner leaves inner at the front, where the walk begins.
    kb.dbvoq.add_front(record);
    kb.tdbvoq.add_front(record);
  }
  double ask() { return ask_condition(kb, console, "it rains"); }
  // Two tables shortened alike, or both empty, also pass this check. Tests that must know the
  // records are still there look at the contents or size of dbvoq as well.
  bool chain_is_whole() const {
    return !kb.adjustflag_present() && facts(kb.dbvoq) == facts(kb.tdbvoq);
  }
  std::vector<Evidence> evidence() const { return facts(kb.evidence); }
  KnowledgeBase kb;
  std::istringstream input;
  std::ostringstream output;
  RecordingConsole console{input, output};
};

TEST(ConditionQuestion, AcceptsYesNoAndNumbersAsTyped) {
  const struct {
    std::string answer;
    // Blanks around a number are accepted, and so is 2, although the question names a range from
    // -1.0 to +1.0.
    double certainty;
  } cases[] = {{"y", 1.0}, {"n", -1.0}, {"0.5", 0.5}, {" -0.25 ", -0.25}, {"2", 2.0}, {".5", 0.5}};
  for (const auto& c : cases) {
    // A fresh session for each case keeps evidence and output of earlier answers out of the
    // comparisons.
    Session session(c.answer + "\n");
    EXPECT_EQ(session.ask(), c.certainty) << c.answer;
    EXPECT_EQ(session.output.str(), question + c.answer) << c.answer;
    EXPECT_EQ(session.evidence(), (std::vector<Evidence>{{"it rains", c.certainty}}));
    // The answer is recorded as the text typed, not as the number read from it: " -0.25 " keeps
    // both its blanks here, while the evidence holds -0.25.
    EXPECT_EQ(session.console.recorded,
              (std::vector<std::pair<std::string, std::string>>{{"it rains", c.answer}}));
  }
}

TEST(ConditionQuestion, ShowsTheQuestionAgainForAnyOtherAnswer) {
  // A number beyond the range of reals would be saved as a text no load reads back.
  for (std::string refused :
       {"Y", "N", "yes", " y", "y ", "c", "1x", "+5", "5 kg", "", "\x1b", "1e999", "-1e400"}) {
    // The "y" on the second line ends the dialogue once the first line has been refused, which is
    // why the result is 1.0 throughout.
    Session session(refused + "\ny\n");
    EXPECT_EQ(session.ask(), 1.0) << refused;
    // Escape leaves nothing in the transcript, so the two questions follow each other directly,
    // just as they do for an empty line.
    const std::string echo = refused == "\x1b" ? "" : refused;
    EXPECT_EQ(session.output.str(), question + echo + question + "y") << refused;
    // One fact and one recorded answer belong to the final "y"; a refused text must leave neither
    // behind.
    EXPECT_EQ(session.evidence().size(), 1u) << refused;
    EXPECT_EQ(session.console.recorded.size(), 1u) << refused;
  }
}

TEST(ConditionQuestion, WalksTheWhyChainOutwardThenRestoresItOnAnAnswer) {
  // The keys read as: "w", then "x" for the pause, "w", "x" for the second pause, "w", "n". The
  // third "w" finds the chain used up, so it has no pause and needs no key.
  Session session("w\nxw\nxw\nn\n");
  session.pursue(outer);
  session.pursue(inner);
  EXPECT_EQ(session.ask(), -1.0);
  EXPECT_EQ(session.output.str(), question + "w\n" + inner_explained + any_key + question + "w\n" +
                                      outer_explained + any_key + question + "w\n" + question +
                                      "n");
  EXPECT_TRUE(session.chain_is_whole());
  // Inner comes first because it was pursued last; the walk must put the records back in this
  // order, not merely put them back.
  EXPECT_EQ(facts(session.kb.dbvoq), (std::vector<VoqRecord>{inner, outer}));
  EXPECT_EQ(session.evidence(), (std::vector<Evidence>{{"it rains", -1.0}}));
}

TEST(ConditionQuestion, StartsTheWalkAgainAfterARefusedNonName) {
  // After the first explanation "x" answers the pause and "1x" is the refused answer. The next "w"
  // explains the inner rule again instead of going on to the outer one, and "x" and "y" finish.
  Session session("w\nx1x\nw\nxy\n");
  session.pursue(outer);
  session.pursue(inner);
  session.ask();
  EXPECT_EQ(session.output.str(), question + "w\n" + inner_explained + any_key + question + "1x" +
                                      question + "w\n" + inner_explained + any_key + question +
                                      "y");
  EXPECT_TRUE(session.chain_is_whole());
}

// With no record to explain, "w" leads straight back to the question without a pause, so the
// script holds no key for one.
TEST(ConditionQuestion, HasNothingToExplainWithAnEmptyChain) {
  Session session("w\ny\n");
  session.ask();
  EXPECT_EQ(session.output.str(), question + "w\n" + question + "y");
  EXPECT_TRUE(session.chain_is_whole());
}

TEST(ConditionQuestion, SkipsRecordsThatCannotBeExplained) {
  Session session("w\nxw\n0\n");
  session.pursue(outer);
  // Pursued last, this record is the first the walk meets. Its kind cannot be explained, which
  // leaves a lone line break in the transcript before the outer rule's explanation.
  session.pursue({"X", "r", "odd", "pos", "it rains", "dummy", "dummy", 1});
  session.ask();
  // The unknown kind stays at the front and is tried again at each step.
  EXPECT_EQ(session.output.str(), question + "w\n" + "\n" + outer_explained + any_key + question +
                                      "w\n" + "\n" + question + "0");
  EXPECT_TRUE(session.chain_is_whole());
  // The size shows that both records came back, the unknown one included, since equal tables alone
  // would not prove it.
  EXPECT_EQ(session.kb.dbvoq.size(), 2u);
}

TEST(ConditionQuestion, TakesAPreparedAnswerAsIfTyped) {
  // There are no keys to read, so the answer can come only from the prepared list. It is still
  // echoed, stored as evidence and recorded.
  Session session("");
  session.console.prepared.emplace_back("it rains", "0.3");
  EXPECT_EQ(session.ask(), 0.3);
  EXPECT_EQ(session.output.str(), question + "0.3");
  EXPECT_EQ(session.console.recorded,
            (std::vector<std::pair<std::string, std::string>>{{"it rains", "0.3"}}));
}

TEST(WhyOrContinue, AcceptsOnlyWhyAndContinue) {
  const VoqRecord formula{"f", "r", "obese", "pos", "w>100", "dummy", "dummy", 0.7};
  // The first four lines, "y", "n", "0.5" and Escape, are refused. Then "w" explains the formula,
  // "x" answers the pause, the second "w" finds nothing left, and "c" ends the dialogue.
  Session session("y\nn\n0.5\n\x1b\nw\nxw\nc\n");
  session.pursue(formula);
  why_or_continue(session.kb, session.console);
  EXPECT_EQ(session.output.str(),
            why_prompt + "y" + why_prompt + "n" + why_prompt + "0.5" + why_prompt + why_prompt +
                "w\n" +
                "\nI am trying to use an inference rule of the type \n"
                "with a formula, to support the conclusion: \n    obese\nPremise 1 is:  w>100\n"
                "    This premise will be used as you see it.\n"
                "The certainty of the implication is: 0.7\n" +
                any_key + why_prompt + "w\n" + why_prompt + "c");
  EXPECT_TRUE(session.chain_is_whole());
  EXPECT_EQ(session.kb.dbvoq.size(), 1u);
  // Replies that would answer a condition question must not turn into facts here.
  EXPECT_TRUE(session.evidence().empty());
}

}  // namespace
}  // namespace voq
