// The seven section dialogues: exact forms, refused answers and stored records.
#include "acquire/section_dialogues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/table_facts.h"
#include "transcript_session.h"

namespace voq {
namespace {

// Checks the seven section dialogues against the exact text they write and the records they store.
// The constants and helpers at the top build the expected transcript from its parts, with
// "[clear]" standing where the window is cleared. Implications of all four kinds go to kb.voq as
// VoqRecord, general formulas to kb.definer, and nodes to two tables of their own. An implication
// or general formula that is refused or left with Esc starts again from its title and stores
// nothing, so scripts must repeat the form from its first answer.
const std::string more = "\n     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N.  ";
const std::string conclusion = "What is to be Concluded from this implication?  \n";
// Prompts that end in blanks take the answer on their own row; those that end in a newline, such
// as the conclusion, take it on the next.
const std::string reversible = "Is the rule to be reversible or not (type r/n)?   ";
const std::string certainty = "What is the certainty?   ";
const std::string first_condition = "What is the first condition in the premise?  \n";
const std::string second_condition = "What is the second condition in the premise?  \n";
const std::string condition_not = "Should this condition be preceded by NOT (type y/n)?  ";

// The key that answers a section question is not echoed, so whatever follows in the transcript
// comes directly after the two blanks.
std::string opening(const std::string& question) {
  return "[clear]\n     COLLECTING RULES\n\n" + question + " -- type y/n  ";
}

// The clear belongs to the title, so a form that is asked again shows up as a second clear and
// title in the transcript.
std::string title(const std::string& text) {
  return "[clear]\n" + text + "\n\n";
}

const std::string simple_opening = opening("Do you need to Define SIMPLE implication Nodes?");
// The two blanks after the text are compared too. The AND and OR titles have them as well, but the
// two formula titles do not.
const std::string simple_title = title("     DEFINING A SIMPLE IMPLICATION  ");

// The simple form answered line by line, as the transcript echoes it.
std::string simple_form_text(const std::string& c, const std::string& p, const std::string& a,
                             const std::string& r, const std::string& f) {
  // The arguments fill in conclusion, premise, NOT answer, reversibility and certainty, in that
  // order. No newline follows the certainty, because the question for more brings its own.
  return simple_title + conclusion + c + "\n" +
         "What is in the premise (state it in positive form) ?\n" + p + "\n" +
         "Should the premise be preceded by NOT (type y/n)?  " + a + "\n" + reversible + r + "\n" +
         certainty + f;
}

// Comparing the whole vector checks the number and order of the records along with their fields.
std::vector<VoqRecord> rules(const KnowledgeBase& kb) {
  return facts(kb.voq);
}

TEST(SimpleImplications, AsksTheFormAndAddsTheRecordAtTheEnd) {
  TranscriptSession session("yrain\nclouds\nn\nr\n0.7\nn");
  // A record that is already there makes the position testable: the new rule must land at index 1,
  // behind it.
  session.kb.voq.add_end({"s", "n", "earlier", "pos", "x", "dummy", "dummy", 1});
  define_simple_implications(session.kb, session.console());
  EXPECT_EQ(session.transcript(),
            simple_opening + simple_form_text("rain", "clouds", "n", "r", "0.7") + more);
  // This has to stop the test on failure, because index 1 of a shorter vector would be out of
  // bounds.
  ASSERT_EQ(session.kb.voq.size(), 2u);
  // The NOT answer n gives "pos". A simple rule has no second condition, so "dummy" fills both its
  // polarity and its text.
  EXPECT_EQ(rules(session.kb)[1],
            (VoqRecord{"s", "r", "rain", "pos", "clouds", "dummy", "dummy", 0.7}));
  EXPECT_TRUE(session.used_all_keys());
}

TEST(AndImplications, StoresBothConditionsWithTheirPolarities) {
  TranscriptSession session("ywet\nrain\ny\ncold\nn\nn\n0.5\nn");
  define_and_implications(session.kb, session.console());
  EXPECT_EQ(session.transcript(), opening("Do you need to Define AND implication Nodes?") +
                                      title("     DEFINING AN AND IMPLICATION  ") + conclusion +
                                      "wet\n" + first_condition + "rain\n" + condition_not + "y\n" +
                                      second_condition + "cold\n" + condition_not + "n\n" +
                                      reversible + "n\n" + certainty + "0.5" + more);
  // Each polarity stands before its condition: y after rain gives "neg", "rain" and n after cold
  // gives "pos", "cold". The "n" in the second field is the reversibility answer, not a NOT
  // answer.
  EXPECT_EQ(rules(session.kb),
            std::vector<VoqRecord>({{"a", "n", "wet", "neg", "rain", "pos", "cold", 0.5}}));
}

TEST(OrImplications, AskTheSameConditionsUnderTheirOwnTitle) {
  TranscriptSession session("ywet\nrain\nn\nsnow\ny\nr\n-1\nn");
  define_or_implications(session.kb, session.console());
  EXPECT_EQ(session.transcript(), opening("Do you need to Define OR implication Nodes?") +
                                      title("     DEFINING AN OR IMPLICATION  ") + conclusion +
                                      "wet\n" + first_condition + "rain\n" + condition_not + "n\n" +
                                      second_condition + "snow\n" + condition_not + "y\n" +
                                      reversible + "r\n" + certainty + "-1" + more);
  // A minus sign is accepted in the certainty: "-1" is echoed as typed and stored as the number
  // -1.
  EXPECT_EQ(rules(session.kb),
            std::vector<VoqRecord>({{"o", "r", "wet", "pos", "rain", "neg", "snow", -1}}));
}

TEST(FormulaImplications, StoreTheFormulaTextAsThePremise) {
  TranscriptSession session("yheavy\nweight / (height * height) >= 25\ny\nn\n.9\nn");
  define_formula_implications(session.kb, session.console());
  EXPECT_EQ(session.transcript(),
            opening("Do you need implications with relational expressions in the Premise?") +
                title("     DEFINING AN IMPLICATION WITH A FORMULA IN THE PREMISE.") + conclusion +
                "heavy\n" + "What is the formula that will be the premise?  \n" +
                "weight / (height * height) >= 25\n" +
                "Should this formula be preceded by NOT (type y/n)?  y\n" + reversible + "n\n" +
                certainty + ".9" + more);
  // The formula takes the place of the first condition, blanks and parentheses unchanged, and the
  // second is filled with "dummy" as in a simple rule. ".9" needs no leading zero.
  EXPECT_EQ(rules(session.kb),
            std::vector<VoqRecord>({{"f", "n", "heavy", "neg", "weight / (height * height) >= 25",
                                     "dummy", "dummy", 0.9}}));
}

TEST(GeneralFormulas, StoreNameAndExpressionAsTyped) {
  TranscriptSession session("y2 bad name\nweight * 2\nn");
  define_general_formulas(session.kb, session.console());
  // This section has a heading of its own, COLLECTING FORMULAS, so opening() cannot build the
  // expected text.
  EXPECT_EQ(session.transcript(),
            "[clear]\n     COLLECTING FORMULAS\n\nDo you need to define any general formulas?"
            " -- type y/n  " +
                title("     DEFINING A GENERAL PURPOSE FORMULA.") +
                "What is name of the variable being defined?  \n2 bad name\n" +
                "What is the expression that defines the variable?  \nweight * 2\n" + more);
  ASSERT_EQ(session.kb.definer.size(), 1u);
  // The name is stored although it starts with a digit and contains blanks: the dialogue does not
  // check whether a formula could use it.
  EXPECT_EQ(*session.kb.definer.each().first(), (Definer{"2 bad name", "weight * 2"}));
}

TEST(TerminalNodes, FollowOneAnotherDownTheWindowUntilN) {
  // Any key but n, upper-case N included, asks for another node.
  TranscriptSession session("one\nytwo\nNthree\n\rfour\nyfive\nn");
  // The character after each text's newline answers the question for more. So the \r before "four"
  // is the Enter key asking for another node, not part of the text.
  define_terminal_nodes(session.kb, session.console());
  const std::string prompt = "\n\nEnter the text that defines one terminal node: \n";
  // The heading is written once and without newlines after it, because each node prompt starts
  // with two.
  std::string expected = "[clear]\n     DEFINING THE TERMINAL NODES IN THIS RULE SET.";
  for (std::string text : {"one", "two", "three", "four", "five"}) expected += prompt + text + more;
  EXPECT_EQ(session.transcript(), expected);
  std::vector<std::string> texts;
  for (const TerminalNode& node : session.kb.terminal_node.each()) texts.push_back(node.text);
  EXPECT_EQ(texts, std::vector<std::string>({"one", "two", "three", "four", "five"}));
}

TEST(HypothesisNodes, AskWithTheirOwnHeadingAndAStepLeftWithEscStartsAgain) {
  // The newline after Esc ends the abandoned line and is not taken as an empty answer to the
  // repeated prompt.
  TranscriptSession session("\x1b\nflu\nn");
  define_hypothesis_nodes(session.kb, session.console());
  const std::string prompt = "\n\nEnter the string that defines one hypothesis node: \n";
  // Two prompts in a row without a second heading: Esc repeats just the question here, unlike the
  // implication forms, which go back to their title.
  EXPECT_EQ(session.transcript(), "[clear]\n     DEFINING THE HYPOTHESIS NODES IN THIS RULE SET." +
                                      prompt + prompt + "flu" + more);
  ASSERT_EQ(session.kb.hypothesis_node.size(), 1u);
  EXPECT_EQ(session.kb.hypothesis_node.each().first()->text, "flu");
}

TEST(SimpleImplications, RestartFromTheTitleOnARefusedNotAnswer) {
  TranscriptSession session("yfirst\npremise\nY\nagain\npremise\ny\nn\n1\nn");
  define_simple_implications(session.kb, session.console());
  // The refused Y is followed directly by the clear of the new form, while an accepted answer is
  // followed by a newline.
  EXPECT_EQ(session.transcript(),
            simple_opening + simple_title + conclusion + "first\n" +
                "What is in the premise (state it in positive form) ?\npremise\n" +
                "Should the premise be preceded by NOT (type y/n)?  Y" +
                simple_form_text("again", "premise", "y", "n", "1") + more);
  EXPECT_EQ(rules(session.kb),
            std::vector<VoqRecord>({{"s", "n", "again", "neg", "premise", "dummy", "dummy", 1}}));
}

// Each script refuses one form and then completes it with conclusion "kept";
// nothing of the refused form may be stored.
TEST(ImplicationForms, StoreNothingOfARefusedFormAndAskItAgain) {
  // These keys fill a complete form from the conclusion on and end the section. If a dialogue
  // repeated just the refused question, "kept" would be read as its answer and the rest would no
  // longer fit.
  const std::string kept = "kept\np\nn\nr\n0.5\nn";
  // Each script breaks off at the refused answer, since the form starts again at once: after the
  // third line for a bad NOT answer, after the fifth for a bad certainty. "+0.5" is refused
  // although a minus sign is accepted, and 1e999 is beyond the range of a double.
  const struct {
    std::string_view name;
    std::string keys;
  } cases[] = {
      {"NOT answer yes", "lost\np\nyes\n" + kept},
      {"NOT answer with a blank", "lost\np\ny \n" + kept},
      {"empty NOT answer", "lost\np\n\n" + kept},
      {"certainty that is a word", "lost\np\nn\nr\nhigh\n" + kept},
      {"certainty with a plus sign", "lost\np\nn\nr\n+0.5\n" + kept},
      {"certainty too large for a real", "lost\np\nn\nr\n1e999\n" + kept},
      {"Esc at the conclusion", "\x1b\n" + kept},
      {"Esc at the premise", "lost\n\x1b\n" + kept},
      {"Esc at the NOT answer", "lost\np\n\x1b\n" + kept},
      {"Esc at the reversibility", "lost\np\nn\n\x1b\n" + kept},
      {"Esc at the certainty", "lost\np\nn\nr\n\x1b\n" + kept},
  };
  for (const auto& c : cases) {
    TranscriptSession session("y" + c.keys);
    define_simple_implications(session.kb, session.console());
    // One record is expected in all, so a stored "lost" would fail the comparison even if "kept"
    // followed it.
    EXPECT_EQ(rules(session.kb),
              std::vector<VoqRecord>({{"s", "r", "kept", "pos", "p", "dummy", "dummy", 0.5}}))
        << c.name;
    // The start of the transcript differs from case to case, so just its end is compared: one full
    // form from the title to the question for more.
    EXPECT_TRUE(
        session.transcript().ends_with(simple_form_text("kept", "p", "n", "r", "0.5") + more))
        << c.name;
    // Keys left over would mean that the form started again at another question than the script
    // expects.
    EXPECT_TRUE(session.used_all_keys()) << c.name;
  }
}

TEST(AndImplications, RestartFromTheTitleWhenTheSecondNotAnswerIsRefused) {
  TranscriptSession session("ylost\na\ny\nb\nN\nkept\na\ny\nb\nn\nn\n0.5\nn");
  define_and_implications(session.kb, session.console());
  // The accepted first condition of the lost form must leave no trace either: both conditions come
  // from the second attempt.
  EXPECT_EQ(rules(session.kb),
            std::vector<VoqRecord>({{"a", "n", "kept", "neg", "a", "pos", "b", 0.5}}));
  // The clear directly after N shows that the reversibility question was not asked before the form
  // started again.
  EXPECT_TRUE(session.transcript().find(condition_not + "N[clear]\n     DEFINING AN AND") !=
              std::string::npos);
}

TEST(SimpleImplications, StoreAnswersAsTypedAndCertaintiesAsNumbers) {
  // Reversibility x, an empty conclusion and a certainty out of range are kept.
  TranscriptSession session("y\np\nn\nx\n5\nyc\n\nn\nR\n -0.25 \nn");
  define_simple_implications(session.kb, session.console());
  // The first record has an empty conclusion from the newline right after the opening y, the
  // second an empty premise. Blanks around -0.25 are ignored, whereas one blank after a NOT answer
  // refuses the form.
  EXPECT_EQ(rules(session.kb),
            std::vector<VoqRecord>({{"s", "x", "", "pos", "p", "dummy", "dummy", 5.0},
                                    {"s", "R", "c", "pos", "", "dummy", "dummy", -0.25}}));
}

TEST(OptionalSections, AreSkippedByAnyKeyButLowerCaseY) {
  // One key goes to each of the four sections called below: Y, N, n and Enter.
  TranscriptSession session("YNn\r");
  define_simple_implications(session.kb, session.console());
  define_and_implications(session.kb, session.console());
  define_or_implications(session.kb, session.console());
  define_general_formulas(session.kb, session.console());
  EXPECT_TRUE(session.kb.voq.empty());
  EXPECT_TRUE(session.kb.definer.empty());
  // The four openings follow one another with no form title between them, so no form was started.
  EXPECT_EQ(session.transcript(),
            simple_opening + opening("Do you need to Define AND implication Nodes?") +
                opening("Do you need to Define OR implication Nodes?") +
                "[clear]\n     COLLECTING FORMULAS\n\nDo you need to define any general "
                "formulas? -- type y/n  ");
  EXPECT_TRUE(session.used_all_keys());
}

TEST(SimpleImplications, AnUpperCaseNAtMoreDefinitionsAsksAnotherForm) {
  TranscriptSession session("yone\np\nn\nr\n1\nNtwo\np\ny\nn\n0\nn");
  define_simple_implications(session.kb, session.console());
  // The second form starts at its title: the section question is asked once, however many forms
  // follow.
  EXPECT_EQ(session.transcript(), simple_opening + simple_form_text("one", "p", "n", "r", "1") +
                                      more + simple_form_text("two", "p", "y", "n", "0") + more);
  EXPECT_EQ(rules(session.kb),
            std::vector<VoqRecord>({{"s", "r", "one", "pos", "p", "dummy", "dummy", 1},
                                    {"s", "n", "two", "neg", "p", "dummy", "dummy", 0}}));
}

TEST(GeneralFormulas, RestartFromTheTitleWhenALineIsLeftWithEsc) {
  // Esc comes at the expression, when the name lost has already been accepted, so the name has to
  // be asked again too.
  TranscriptSession session("ylost\n\x1b\nx\ny + 1\nn");
  define_general_formulas(session.kb, session.console());
  const std::string form_title = title("     DEFINING A GENERAL PURPOSE FORMULA.");
  const std::string name = "What is name of the variable being defined?  \n";
  const std::string expression = "What is the expression that defines the variable?  \n";
  EXPECT_TRUE(session.transcript().ends_with(form_title + name + "lost\n" + expression +
                                             form_title + name + "x\n" + expression + "y + 1\n" +
                                             more));
  // The size is checked with ASSERT because the next line dereferences the first record.
  ASSERT_EQ(session.kb.definer.size(), 1u);
  EXPECT_EQ(*session.kb.definer.each().first(), (Definer{"x", "y + 1"}));
}

}  // namespace
}  // namespace voq
