/*
 * Checks the text form in which a consultation's answers are kept: writing it, reading it back,
 * and refusing what is too long, too many or badly formed. The last test goes a step further and
 * replays well-formed answers against a small knowledge base, to find those that the consultation
 * does not ask for or does not accept.
 */
#include "web/answers_state.h"

#include "kb/rule_file.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

namespace voq {
namespace {

TEST(AnswersState, ReadsWhatItWritesInTheOrderAsked) {
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"z last\tof all", "y"}, {"a caf\x82 \\ \n", "-0.5"}, {"$x", "3"}};
  const std::string text = state_text(answers);
  // A tab inside a text is written as a backslash and t, so a real tab can only separate text and
  // answer. "z last" stays ahead of "a caf", which shows that nothing is sorted.
  EXPECT_EQ(text, "z last\\tof all\ty\na caf\xC3\xA9 \\\\ \\n\t-0.5\n$x\t3\n");
  const auto reading = read_state(text);
  ASSERT_TRUE(reading.answers) << reading.error;
  for (const auto& [subject, answer] : answers)
    EXPECT_EQ(reading.answers->answers.at(subject_named(subject)).front().answer, answer)
        << subject;
}

TEST(AnswersState, RefusesStatesOutOfBoundsOrForm) {
  // The too long text also has no tab, yet the length is what gets reported. The euro sign is
  // valid UTF-8 but has no place in code page 437.
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"too long", std::string(longest_state + 1, 'a'), "the answers are longer than 65536 bytes"},
      {"not UTF-8", "caf\xE9\ty\n", "the answers hold a character that is not valid here"},
      {"outside the code page", "\xE2\x82\xAC\ty\n",
       "the answers hold a character that is not valid here"},
      {"no tab", "fever y\n", "the answers, line 1: expected TEXT<TAB>ANSWER"},
      {"twice", "fever\ty\nfever\tn\n", "the answers, line 2: this text is answered twice"},
  };
  for (const auto& c : cases) {
    const auto reading = read_state(c.text);
    EXPECT_FALSE(reading.answers) << c.name;
    EXPECT_EQ(reading.error, c.message) << c.name;
  }
  std::string many;
  // The loop runs one past the limit. The numbers differ, so no text is answered twice, and the
  // short lines stay far below the limit in bytes.
  for (std::size_t index = 0; index <= most_answers; ++index)
    many += std::to_string(index) + "\ty\n";
  EXPECT_EQ(read_state(many).error, "more than 1000 answers");
}

// One condition and one formula variable; each kind of fault of a state.
TEST(AnswersState, FindsAnswersThatTheConsultationDoesNotTake) {
  ScratchDirectory scratch("state");
  make_file("two.rul",
            "hypothesis_node(\"h\")\r\n"
            "voq(\"f\",\"r\",\"h\",\"pos\",\"x > 1\",\"dummy\",\"dummy\",1)\r\n"
            "voq(\"s\",\"r\",\"h\",\"pos\",\"c\",\"dummy\",\"dummy\",1)\r\n"
            "terminal_node(\"c\")\r\n");
  KnowledgeBase kb;
  ASSERT_TRUE(load_tables(kb, "two.rul").loaded());
  // With "c" unanswered the replay halts at that question, so the answer for "$x" is left over and
  // counts as not asked. The answer 7 is outside the range of a certainty for "c" but is a fine
  // value for the variable.
  const struct {
    const char* name;
    std::string state;
    std::optional<std::string> fault;
  } cases[] = {
      {"fine", "$x\t2\nc\t-1\n", std::nullopt},
      {"not asked", "$x\t2\nc\ty\nd\ty\n",
       "the answers hold one for a question that this consultation does not ask: \"d\""},
      {"past the open question", "$x\t2\n",
       "the answers hold one for a question that this consultation does not ask: \"$x\""},
      {"condition refuses", "$x\t2\nc\tyes\n",
       "the answer \"yes\" is refused by the question about \"c\""},
      {"variable refuses", "$x\t+5\nc\ty\n",
       "the answer \"+5\" is refused by the question about \"$x\""},
      {"certainty of 7", "$x\t2\nc\t7\n",
       "the certainty \"7\" for \"c\" lies outside -1.0 to +1.0"},
      {"variable of 7", "$x\t7\nc\t1\n", std::nullopt},
  };
  for (const auto& c : cases) {
    // The result is used without a check, so each state in the table has to be well formed; its
    // faults may lie only in how it fits the consultation.
    const AnswersFile answers = *read_state(c.state).answers;
    EXPECT_EQ(state_fault(replay(kb, answers, 0), answers), c.fault) << c.name;
  }
}

}  // namespace
}  // namespace voq
