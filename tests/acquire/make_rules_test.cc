// The whole Make Rules dialogue: section order, record order and the closing text.
#include "acquire/make_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transcript_session.h"

namespace voq {
namespace {

// Plays the whole Make Rules dialogue from one key script and checks what the sections leave
// behind together: the transcript, the order of the rules and the keys used. Five optional
// sections come first (simple, AND, OR, formula in the premise, general formula), then the
// terminal and hypothesis nodes, which cannot be declined, then this text, which waits for one
// key. A script must keep to that order, because one key too many or too few moves the later
// answers to other prompts.
const std::string closing_text =
    "[clear]\n\n     To make these rules permanent, save them to a file (see main menu).\n\n"
    "     The rules can be changed, after saving,\n"
    "        by using the edit function (see main menu).\n"
    "\n\n   Hit any key to continue.";

TEST(MakeRules, WithEverySectionDeclinedAsksOnlyTheNodesAndCloses) {
  // The final x answers the closing text and is not echoed, so the transcript ends with that text.
  TranscriptSession session("nnnnnwet\nnrain\nnx");
  make_rules(session.kb, session.console());
  const std::string more = "\n     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N.  ";
  // The first clear stands alone because the dialogue clears the window once before the first
  // section does so itself.
  EXPECT_EQ(session.transcript(),
            "[clear]"
            "[clear]\n     COLLECTING RULES\n\n"
            "Do you need to Define SIMPLE implication Nodes? -- type y/n  "
            "[clear]\n     COLLECTING RULES\n\n"
            "Do you need to Define AND implication Nodes? -- type y/n  "
            "[clear]\n     COLLECTING RULES\n\n"
            "Do you need to Define OR implication Nodes? -- type y/n  "
            "[clear]\n     COLLECTING RULES\n\n"
            "Do you need implications with relational expressions in the Premise? -- type y/n  "
            "[clear]\n     COLLECTING FORMULAS\n\n"
            "Do you need to define any general formulas? -- type y/n  "
            "[clear]\n     DEFINING THE TERMINAL NODES IN THIS RULE SET.\n\n"
            "Enter the text that defines one terminal node: \nwet" +
                more +
                "[clear]\n     DEFINING THE HYPOTHESIS NODES IN THIS RULE SET.\n\n"
                "Enter the string that defines one hypothesis node: \nrain" +
                more + closing_text);
  EXPECT_TRUE(session.kb.voq.empty());
  EXPECT_TRUE(session.kb.definer.empty());
  EXPECT_EQ(session.kb.terminal_node.each().first()->text, "wet");
  EXPECT_EQ(session.kb.hypothesis_node.each().first()->text, "rain");
  EXPECT_TRUE(session.used_all_keys());
}

TEST(MakeRules, AddsRulesInSectionOrderThenEntryOrder) {
  TranscriptSession session(
      "y"
      "s1\np\nn\nr\n1\ny"
      "s2\np\nn\nr\n1\nn"  // two simple implications
      "y"
      "a1\np\ny\nq\nn\nn\n0.5\nn"  // one AND
      "y"
      "o1\np\nn\nq\nn\nr\n0.5\nn"  // one OR
      "y"
      "f1\nx > 1\nn\nn\n0.25\nn"  // one formula
      "y"
      "x\ny * 2\nn"  // one general formula
      "p\nyq\nn"     // two terminal nodes
      "s1\nn"        // one hypothesis
      " ");
  make_rules(session.kb, session.console());
  std::vector<std::string> order;
  for (const VoqRecord& rule : session.kb.voq.each()) order.push_back(rule.kind + rule.conclusion);
  // Kind and conclusion are joined, so "aa1" is kind a with conclusion a1. Each conclusion starts
  // with the letter of its section, so a record stored under a wrong kind would show.
  EXPECT_EQ(order, std::vector<std::string>({"ss1", "ss2", "aa1", "oo1", "ff1"}));
  EXPECT_EQ(*session.kb.definer.each().first(), (Definer{"x", "y * 2"}));
  EXPECT_EQ(session.kb.terminal_node.size(), 2u);
  EXPECT_EQ(session.kb.hypothesis_node.size(), 1u);
  EXPECT_TRUE(session.transcript().ends_with(closing_text));
  EXPECT_TRUE(session.used_all_keys());
}

TEST(MakeRules, AnExtendedKeyClosesTheDialogueAsOneKey) {
  // The zero byte is appended to a std::string because inside a literal it would end the text. It
  // forms one key with the D after it; if the dialogue read just the zero, D would be left over.
  TranscriptSession session(std::string("nnnnnt\nnh\nn") + '\0' + 'D');
  make_rules(session.kb, session.console());
  EXPECT_TRUE(session.used_all_keys());
}

}  // namespace
}  // namespace voq
