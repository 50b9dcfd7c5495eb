// Section questions, more-of-this-kind and the NOT answer.
#include "acquire/acquisition_prompts.h"

#include <gtest/gtest.h>

#include "transcript_session.h"

namespace voq {
namespace {

// Feeds scripted keys to the short yes/no prompts of the rule dialogues and checks the decision
// returned and the text written. The prompts do not treat odd keys alike: the NOT answer takes two
// exact strings and refuses the others tried here, a section opens on y alone, and the question
// for more ends on n alone. So a stray key skips a section but asks for one more form.
TEST(PolarityOfNotAnswer, MapsOnlyTheWholeLowerCaseLetters) {
  EXPECT_EQ(polarity_of_not_answer("y"), "neg");
  EXPECT_EQ(polarity_of_not_answer("n"), "pos");
  for (std::string_view refused : {"Y", "N", "yes", "no", "y ", " n", ""})
    EXPECT_FALSE(polarity_of_not_answer(refused).has_value()) << '"' << refused << '"';
}

TEST(SectionQuestion, WritesTheHeadingAndQuestionAndReadsOneKey) {
  // The keys after y must not show up: a prompt that read a whole line and echoed it would put
  // "rest" into the transcript.
  TranscriptSession session("yrest");
  EXPECT_TRUE(section_question(session.console(), "     HEADING", "Question?"));
  EXPECT_EQ(session.transcript(), "\n     HEADING\n\nQuestion? -- type y/n  ");
}

TEST(SectionQuestion, OpensOnlyOnTheLowerCaseY) {
  const struct {
    std::string_view name;
    // A std::string built from a character list can hold the zero byte that starts an extended
    // key; a C string would end there.
    std::string keys;
    bool opens;
  } cases[] = {{"y", "y", true},       {"upper-case Y", "Y", false}, {"n", "n", false},
               {"Enter", "\r", false}, {"Esc", "\x1b", false},       {"F1", {'\0', 59}, false}};
  for (const auto& c : cases) {
    TranscriptSession session(c.keys);
    EXPECT_EQ(section_question(session.console(), "h", "q"), c.opens) << c.name;
    // For F1 this shows that both bytes were taken as one key.
    EXPECT_TRUE(session.used_all_keys()) << c.name;
  }
}

TEST(MoreOfThisKind, EndsOnlyOnTheLowerCaseN) {
  const struct {
    std::string_view name;
    std::string keys;
    bool no_more;
  } cases[] = {{"n", "n", true},
               {"upper-case N", "N", false},
               {"y", "y", false},
               {"Enter", "\r", false},
               {"Esc", "\x1b", false},
               // Scan code 110 is the code of n: it must not count as a second key.
               {"extended key with scan code 110", {'\0', 110}, false}};
  for (const auto& c : cases) {
    TranscriptSession session(c.keys);
    EXPECT_EQ(more_of_this_kind(session.console()), c.no_more) << c.name;
    EXPECT_TRUE(session.used_all_keys()) << c.name;
    EXPECT_EQ(session.transcript(), "\n     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N.  ");
  }
}

}  // namespace
}  // namespace voq
