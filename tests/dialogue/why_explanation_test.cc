// The why explanation of one record, compared as a transcript.
#include "dialogue/why_explanation.h"

#include <gtest/gtest.h>

#include <sstream>

#include "screen/plain_console.h"

namespace voq {
namespace {

// The transcript is kept even when the explanation fails, so tests can check how far the text got.
struct Explained {
  bool explained;
  std::string transcript;
};

Explained explain(const VoqRecord& record) {
  // The input is empty: the explanation has to come out without a key being typed.
  std::istringstream input;
  std::ostringstream output;
  PlainConsole console(input, output);
  const bool explained = explain_rule(console, record);
  return {explained, output.str()};
}

TEST(WhyExplanation, ExplainsAnAndImplication) {
  // Each premise gets the wording of its own polarity: P1 is "pos" and used as seen, P2 is "neg"
  // and prefaced by not.
  const auto result = explain({"a", "r", "C", "pos", "P1", "neg", "P2", 0.8});
  EXPECT_TRUE(result.explained);
  EXPECT_EQ(result.transcript,
            "\n"
            "I am trying to use an inference rule of the type \n"
            " an and implication, to support the conclusion: \n"
            "    C\n"
            "Premise 1 is: P1\n"
            "    This premise will be used as you see it.\n"
            "Premise 2 is: P2\n"
            "    This premise will be used prefaced by not.\n"
            "The certainty of the implication is: 0.8\n");
}

TEST(WhyExplanation, ShowsNoSecondPremiseForASimpleImplication) {
  // The conclusion is negated as well, but the text shows it without a sign of that; the polarity
  // wording here belongs to the premise. The dummy second premise is left out.
  const auto result = explain({"s", "n", "wet grass", "neg", "dry weather", "dummy", "dummy", 1});
  EXPECT_TRUE(result.explained);
  EXPECT_EQ(result.transcript,
            "\n"
            "I am trying to use an inference rule of the type \n"
            "simple implication, to support the conclusion: \n"
            "    wet grass\n"
            "Premise 1 is: dry weather\n"
            "    This premise will be used prefaced by not.\n"
            "The certainty of the implication is: 1\n");
}

TEST(WhyExplanation, ReportsAFormulaPremiseAsStatedEvenWhenNegated) {
  // The polarity "neg" does not change the wording for a formula, in contrast to the simple
  // implication above, where it gives "prefaced by not".
  const auto result = explain({"f", "r", "obese", "neg", "w/(h*h)>=25", "dummy", "dummy", 0.75});
  EXPECT_TRUE(result.explained);
  EXPECT_EQ(result.transcript,
            "\n"
            "I am trying to use an inference rule of the type \n"
            "with a formula, to support the conclusion: \n"
            "    obese\n"
            "Premise 1 is:  w/(h*h)>=25\n"
            "    This premise will be used as you see it.\n"
            "The certainty of the implication is: 0.75\n");
}

// An explanation stops at the first field it cannot put into words, and what was written before
// stays. An unknown kind leaves just the opening line break, while the polarity "Neg" fails after
// "Premise 2 is: P2", so the certainty line is missing.
TEST(WhyExplanation, FailsForAKindOrPolarityItDoesNotKnow) {
  const struct {
    std::string name;
    VoqRecord record;
    std::string transcript;
  } cases[] = {
      {"upper-case kind", {"A", "r", "C", "pos", "P1", "pos", "P2", 1}, "\n"},
      {"unknown kind", {"x", "r", "C", "pos", "P1", "dummy", "dummy", 1}, "\n"},
      {"bad second polarity",
       {"o", "r", "C", "pos", "P1", "Neg", "P2", 1},
       "\nI am trying to use an inference rule of the type \n"
       " an or implication, to support the conclusion: \n    C\nPremise 1 is: P1\n"
       "    This premise will be used as you see it.\nPremise 2 is: P2\n"},
      {"simple with dummy polarity",
       {"s", "r", "C", "dummy", "P1", "dummy", "dummy", 1},
       "\nI am trying to use an inference rule of the type \n"
       "simple implication, to support the conclusion: \n    C\nPremise 1 is: P1\n"},
  };
  for (const auto& c : cases) {
    const auto result = explain(c.record);
    // The case name tells which record failed, since the loop runs on after a mismatch.
    EXPECT_FALSE(result.explained) << c.name;
    EXPECT_EQ(result.transcript, c.transcript) << c.name;
  }
}

TEST(WhyExplanation, NamesKindsAndPolarities) {
  EXPECT_EQ(kind_phrase("a"), " an and implication");
  EXPECT_EQ(kind_phrase("o"), " an or implication");
  // This phrase is not the wording of the why text, which says "simple implication" without the
  // article, and "with a formula" for the kind "f".
  EXPECT_EQ(kind_phrase("s"), " a simple implication");
  EXPECT_EQ(kind_phrase("f"), " a formula implication");
  EXPECT_EQ(polarity_phrase("pos"), "as you see it.");
  EXPECT_EQ(polarity_phrase("neg"), "prefaced by not.");
  // Codes must match exactly, so a capital "S" or the trailing blank in "pos " gives no phrase.
  // "dummy" is no polarity either, which is why the simple rule with a dummy polarity fails above.
  for (std::string_view text : {"S", "x", "", "dummy", "pos "}) {
    EXPECT_FALSE(kind_phrase(text).has_value()) << text;
    EXPECT_FALSE(polarity_phrase(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace voq
