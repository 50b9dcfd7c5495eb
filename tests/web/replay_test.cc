/*
 * Holds replay, which runs a consultation from prepared answers, against consult_command, which
 * must ask and conclude the same. The first test cuts the answers of each example short at each
 * question and compares both sides there; the fixture tests then pin the wording of questions, why
 * and how on one small nested rule set. A replay leaves its certainties in the knowledge base it
 * is given, so result_lines and how_text speak of the latest replay and have to be called before
 * the next one.
 */
#include "web/replay.h"

#include "kb/rule_file.h"
#include "shell/consult_command.h"
#include "support/scratch_directory.h"
#include "text/cp437.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace voq {
namespace {

using Answers = std::vector<std::pair<std::string, std::string>>;

const std::string examples = std::string(VOQ_EXAMPLES) + "/";

AnswersFile answers_of(const Answers& answers) {
  AnswersFile file;
  for (const auto& [subject, answer] : answers)
    file.answers[subject_named(subject)].push_back(PreparedAnswer{answer, 0});
  return file;
}

// Must match the line that consult_command prints for a result, since the two are compared as
// whole strings: for example go, a tab, 0.72.
std::string result_lines(const KnowledgeBase& kb) {
  std::string lines;
  for (const Danswer& result : kb.danswer.each())
    lines += cp437_to_utf8(result.hypothesis) + "\t" + number_text(result.certainty) + "\n";
  return lines;
}

// voq consult on the rule set with these answers and nothing typed.
struct BatchRun {
  int status;
  std::string out, messages;
};
BatchRun batch(const std::string& rules, const Answers& answers) {
  std::string text;
  for (const auto& [subject, answer] : answers)
    text += answer_line(subject_named(subject), answer) + "\n";
  // The texts are in code page 437 but an answers file is UTF-8, so they are converted on writing.
  make_file("given.answers", cp437_to_utf8(text));
  std::istringstream nothing;
  std::ostringstream out, messages;
  const int status =
      consult_command({rules, "given.answers", {}, {}, false}, nothing, out, messages);
  return {status, out.str(), messages.str()};
}

// Every example, with its own answers, and with each shorter part of them
// in the order asked: the replay stops at the question where voq consult
// runs out of answers, and with all of them gives the same results.
TEST(Replay, AsksAndConcludesAsTheBatchConsultation) {
  ScratchDirectory scratch("replay");
  for (const std::string name : {"car", "loan", "bmi", "plant"}) {
    const std::string rules = examples + name + ".rul";
    KnowledgeBase kb;
    ASSERT_TRUE(load_tables(kb, rules).loaded()) << name;
    AnswersFile given =
        *read_answers(utf8_to_cp437(file_bytes(examples + name + ".answers")), name).file;
    const Replay whole = replay(kb, given, 0);
    ASSERT_EQ(whole.end.reason, ConsultationEnd::Reason::finished) << name;
    // An example's file has to hold exactly the subjects asked: a spare one would make the counts
    // differ.
    EXPECT_EQ(whole.answers_used.size(), given.answers.size()) << name;
    // Compared before the loop, because the shorter replays there work on the same kb.
    EXPECT_EQ(result_lines(kb), batch(rules, whole.answers_used).out) << name;
    // With three answers, the parts hold 0, 1 and 2 of them, and after each the question must be
    // the one that the next answer was for. The full set is left out, as it finishes.
    for (std::size_t asked = 0; asked < whole.answers_used.size(); ++asked) {
      const Answers part(whole.answers_used.begin(), whole.answers_used.begin() + asked);
      const Replay stopped = replay(kb, answers_of(part), 0);
      const std::string subject = whole.answers_used[asked].first;
      EXPECT_EQ(stopped.end.reason, ConsultationEnd::Reason::unanswered) << name << " " << asked;
      EXPECT_EQ(stopped.question.subject, subject) << name << " " << asked;
      EXPECT_EQ(stopped.answers_used, part) << name << " " << asked;
      const BatchRun run = batch(rules, part);
      EXPECT_EQ(run.status, consult_unanswered) << name << " " << asked;
      EXPECT_NE(run.messages.find("no answer for the question about " + cp437_to_utf8(subject)),
                std::string::npos)
          << run.messages;
    }
  }
}

// The fixture: a hypothesis from an AND of a condition and a conclusion that
// a formula gives, so a question sits two implications deep.
constexpr std::string_view nested_rules =
    "hypothesis_node(\"go\")\r\n"
    "voq(\"a\",\"r\",\"go\",\"pos\",\"fine\",\"neg\",\"late\",0.8)\r\n"
    "voq(\"s\",\"r\",\"late\",\"pos\",\"past nine\",\"dummy\",\"dummy\",0.9)\r\n"
    "voq(\"f\",\"r\",\"fine\",\"pos\",\"temp > 15\",\"dummy\",\"dummy\",1)\r\n"
    "terminal_node(\"past nine\")\r\n";

struct NestedReplay : ::testing::Test {
  ScratchDirectory scratch{"replay"};
  KnowledgeBase kb;
  void SetUp() override {
    make_file("nested.rul", std::string(nested_rules));
    ASSERT_TRUE(load_tables(kb, "nested.rul").loaded());
  }
};

TEST_F(NestedReplay, TakesEachQuestionAsTheShellShowsIt) {
  // go needs fine first, and fine is a formula over temp, so with no answers the replay stops
  // there. The subject has a $ that the screen leaves out.
  const Replay variable = replay(kb, {}, 0);
  EXPECT_TRUE(variable.question.formula_variable);
  EXPECT_EQ(variable.question.subject, "$temp");
  EXPECT_EQ(variable.question.screen,
            "Need to ask some questions to evaluate a formula.\n\nWhat is the value of: temp");
  // 20 > 15 settles fine, so the next open question is past nine, the condition behind late.
  const Replay condition = replay(kb, answers_of({{"$temp", "20"}}), 0);
  EXPECT_FALSE(condition.question.formula_variable);
  EXPECT_EQ(condition.question.screen,
            "For this condition:\n\n    past nine\n\nType y(yes), n(no), or w(why),\n"
            " or give a certainty (-1.0 to +1.0).");
}

// The walk goes outward one implication per level, in the shell's texts, and
// no further than asked for and one more.
TEST_F(NestedReplay, WalksTheWhyChainOutwardLevelByLevel) {
  const auto answers = answers_of({{"$temp", "20"}});
  const Replay walked = replay(kb, answers, 5);
  // Level 5 is asked for but two implications are open, from past nine to late and from late to
  // go, so the chain ends at 2.
  ASSERT_EQ(walked.question.why.size(), 2u);
  EXPECT_EQ(walked.question.why[0],
            "I am trying to use an inference rule of the type \n"
            "simple implication, to support the conclusion: \n"
            "    late\n"
            "Premise 1 is: past nine\n"
            "    This premise will be used as you see it.\n"
            "The certainty of the implication is: 0.9");
  EXPECT_EQ(walked.question.why[1],
            "I am trying to use an inference rule of the type \n"
            " an and implication, to support the conclusion: \n"
            "    go\n"
            "Premise 1 is: fine\n"
            "    This premise will be used as you see it.\n"
            "Premise 2 is: late\n"
            "    This premise will be used prefaced by not.\n"
            "The certainty of the implication is: 0.8");
  EXPECT_EQ(replay(kb, answers, 0).question.why.size(), 1u);
  EXPECT_EQ(replay(kb, answers, 1).question.why.size(), 2u);
  // A walk leaves nothing behind: the next replay finishes as without it.
  const Replay finished = replay(kb, answers_of({{"$temp", "20"}, {"past nine", "n"}}), 0);
  EXPECT_EQ(finished.end.reason, ConsultationEnd::Reason::finished);
  // The answer n gives past nine -1 and late -1 x 0.9 = -0.9; prefaced by not, that is 0.9. With
  // fine at 1 the AND yields 0.9, and 0.9 x 0.8 = 0.72.
  EXPECT_EQ(result_lines(kb), "go\t0.72\n");
}

TEST_F(NestedReplay, GivesTheShellsHowExplanation) {
  replay(kb, answers_of({{"$temp", "20"}, {"past nine", "n"}}), 0);
  EXPECT_EQ(how_text(kb, "go"),
            "The rule(s) that bear upon this conclusion are: \n\n"
            "Concluded:  go\n from an and implication\n premise 1 was: fine\n"
            " premise 2 was: late\nThe certainty from use of this rule alone was: 0.72");
  // An answered condition is explained by the answer itself, n standing as -1; a text the rule set
  // lacks gives an empty string.
  EXPECT_EQ(how_text(kb, "past nine"), "You told me that: \n   past nine\nwith a certainty of: -1");
  EXPECT_EQ(how_text(kb, "nothing of the kind"), "");
}

}  // namespace
}  // namespace voq
