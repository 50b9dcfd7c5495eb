#include "shell/batch_console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "dialogue/condition_question.h"
#include "kb/knowledge_base.h"

namespace voq {
namespace {

// A question as the dialogues ask one: prompt, then the answer line.
std::optional<std::string> ask(BatchConsole& console, std::string_view subject) {
  console.write_text("Question about " + std::string(subject) + ": ");
  return read_answer(console, subject);
}
// The question about a formula variable, with the prompt that marks it.
std::optional<std::string> ask_value(BatchConsole& console, std::string_view name) {
  console.write_text("What is the value of: ");
  console.write_text(name);
  return read_answer(console, "$" + std::string(name));
}

struct BatchConsoleTest : ::testing::Test {
  AnswersFile answers = *read_answers("fever\ty\n$weight\tlots\n", "a").file;
  std::istringstream typed{"n\n"};
  std::ostringstream dialogue;
  BatchConsole console{answers, typed, dialogue};
};

TEST_F(BatchConsoleTest, AnswersFromTheFileWithoutShowingTheQuestion) {
  EXPECT_EQ(ask(console, "fever"), "y");
  console.record_answer("fever", "y");
  EXPECT_EQ(dialogue.str(), "");
}

TEST_F(BatchConsoleTest, AsksTheUserOnlyTheOpenQuestion) {
  ask(console, "fever");
  console.record_answer("fever", "y");
  EXPECT_EQ(ask(console, "cough"), "n");
  console.record_answer("cough", "n");
  EXPECT_EQ(dialogue.str(), "Question about cough: ");
  EXPECT_EQ(console.answers_used(),
            (std::vector<std::pair<std::string, std::string>>{{"fever", "y"}, {"cough", "n"}}));
}

// Inside, texts are code page 437; the user's terminal is UTF-8 both ways.
TEST_F(BatchConsoleTest, TheDialogueAndTheTypedLineAreUtf8) {
  typed.str("caf\xC3\xA9 \xE2\x82\xAC\n");
  EXPECT_EQ(ask(console, "caf\x82"), "caf\x82 ?");
  EXPECT_EQ(dialogue.str(), "Question about caf\xC3\xA9: ");
}

TEST_F(BatchConsoleTest, ARepeatedQuestionAfterItsPreparedAnswerIsARefusal) {
  ask_value(console, "weight");
  try {
    ask_value(console, "weight");
    FAIL() << "no refusal";
  } catch (const RefusedAnswer& refused) {
    EXPECT_EQ(refused.subject, "$weight");
    EXPECT_EQ(refused.answer.line, 2);
  }
}

TEST(BatchConsole, GivesEachAskingTheNextAnswerAndRecordsEveryAnswerGiven) {
  const AnswersFile answers =
      *read_answers("\\$weight\ty\n$weight\tlots\n$weight\t70\nfever\tY\nfever\t\x1b\n", "a").file;
  std::istringstream typed{"maybe\n\x1b\ny\n"};
  std::ostringstream dialogue;
  BatchConsole console{answers, typed, dialogue};
  EXPECT_EQ(ask(console, "$weight"), "y");  // the condition, not the variable
  EXPECT_EQ(ask_value(console, "weight"), "lots");
  EXPECT_EQ(ask_value(console, "weight"), "70");
  EXPECT_EQ(ask(console, "fever"), "Y");
  EXPECT_EQ(ask(console, "fever"), std::nullopt);  // as if left with Esc
  EXPECT_EQ(ask(console, "cough"), "maybe");
  EXPECT_EQ(ask(console, "cough"), std::nullopt);
  EXPECT_EQ(ask(console, "cough"), "y");
  // As the record writes them.
  std::vector<std::string> given;
  for (const GivenAnswer& answer : console.answers_given())
    given.push_back(answer_line(answer.subject, answer.answer));
  EXPECT_EQ(given,
            (std::vector<std::string>{"\\$weight\ty", "$weight\tlots", "$weight\t70", "fever\tY",
                                      "fever\t\x1b", "cough\tmaybe", "cough\t\x1b", "cough\ty"}));
}

TEST_F(BatchConsoleTest, KeepsTheAnswersItIsToldOfBesideThoseItGave) {
  ask(console, "fever");
  console.record_answer("fever", "y");
  console.record_answer("told", "0.5");
  console.record_answer("fever", "yes");  // not the answer given
  ask(console, "cough");
  console.record_answer("cough", "n");
  EXPECT_EQ(console.answers_used(),
            (std::vector<std::pair<std::string, std::string>>{
                {"fever", "y"}, {"told", "0.5"}, {"fever", "yes"}, {"cough", "n"}}));
}

TEST(BatchConsole, TakesLongAnswersInTurnAndAsksTheUserWhatHasNone) {
  AnswersFile answers = *read_answers("x\t0.333333\nx\t-0.25\n", "a").file;
  answers.answers[{false, "nothing"}];  // a subject without answers
  std::istringstream typed{"n\n"};
  std::ostringstream dialogue;
  BatchConsole console{answers, typed, dialogue};
  EXPECT_EQ(ask(console, "x"), "0.333333");
  EXPECT_EQ(ask(console, "x"), "-0.25");
  EXPECT_THROW(ask(console, "x"), RefusedAnswer);
  EXPECT_EQ(ask(console, "nothing"), "n");
}

// The consultation's own questions: one the file answers shows nothing; one
// it leaves open is shown whole each time it is put to the user.
TEST(BatchConsole, ShowsTheWholeQuestionAboutAConditionOnlyWhenTheUserIsAsked) {
  const AnswersFile answers = *read_answers("it rains\t0.5\n", "a").file;
  std::istringstream typed{"maybe\ny\n"};
  std::ostringstream dialogue;
  BatchConsole console{answers, typed, dialogue};
  KnowledgeBase kb;
  EXPECT_EQ(ask_condition(kb, console, "it rains"), 0.5);
  EXPECT_EQ(dialogue.str(), "");
  EXPECT_EQ(ask_condition(kb, console, "it snows"), 1.0);
  const std::string question =
      "\nFor this condition:\n\n    it snows\n\nType y(yes), n(no), or w(why),\n"
      " or give a certainty (-1.0 to +1.0).\n\n";
  EXPECT_EQ(dialogue.str(), question + question);
  EXPECT_EQ(console.answers_used(), (std::vector<std::pair<std::string, std::string>>{
                                        {"it rains", "0.5"}, {"it snows", "y"}}));
  EXPECT_EQ(console.answers_given().size(), 3u);
}

TEST_F(BatchConsoleTest, TheEndOfTheInputLeavesTheQuestionNamed) {
  ask(console, "cough");
  console.record_answer("cough", "n");
  EXPECT_THROW(ask(console, "sneeze"), EndOfInput);
  EXPECT_EQ(console.last_subject(), "sneeze");
}

// Answers made in memory need not be in line order; ties go by subject. A
// control byte stays as it stands, as in every other line written in UTF-8.
TEST(UnaskedWarnings, NameTheUnaskedSubjectsByFirstLineInUtf8) {
  AnswersFile answers;
  answers.answers[{false, "late"}].push_back({"y", 9});
  answers.answers[{false, "asked"}].push_back({"y", 1});
  answers.answers[{true, "w"}].push_back({"1", 4});
  answers.answers[{false, "b caf\x82\x01"}].push_back({"y", 4});
  answers.answers[{false, "a"}].push_back({"y", 4});
  std::istringstream typed;
  std::ostringstream dialogue;
  BatchConsole console{answers, typed, dialogue};
  ask(console, "asked");
  EXPECT_EQ(unasked_warnings(answers, console, "voq: ", "f\x82"),
            "voq: warning: f\u00e9, line 4: no question asked about $w\n"
            "voq: warning: f\u00e9, line 4: no question asked about a\n"
            "voq: warning: f\u00e9, line 4: no question asked about b caf\u00e9\x01\n"
            "voq: warning: f\u00e9, line 9: no question asked about late\n");
}

// Enough subjects that the warnings are written in several parts at once:
// they still come in line order, each once.
TEST(UnaskedWarnings, AManyPartedListComesOutWholeInLineOrder) {
  AnswersFile answers;
  constexpr int subjects = 70'000;
  for (int line = 1; line <= subjects; ++line)
    answers.answers[{false, "s" + std::to_string(line)}].push_back({"y", line});
  std::istringstream typed;
  std::ostringstream dialogue;
  BatchConsole console{answers, typed, dialogue};
  for (int line = 7; line <= subjects; line += 7) ask(console, "s" + std::to_string(line));
  std::string expected;
  for (int line = 1; line <= subjects; ++line)
    if (line % 7 != 0)
      expected += "w: warning: f, line " + std::to_string(line) + ": no question asked about s" +
                  std::to_string(line) + "\n";
  EXPECT_EQ(unasked_warnings(answers, console, "w: ", "f"), expected);
}

}  // namespace
}  // namespace voq
