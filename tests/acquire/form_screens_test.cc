// The forms as they stand in the main window: every prompt and answer on its
// row and column, checked on the composed screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquire/make_rules.h"
#include "acquire/section_dialogues.h"
#include "kb/knowledge_base.h"
#include "support/screen_session.h"

namespace voq {
namespace {

// Runs the dialogues in a framed window and compares the rows left on the composed screen, where
// the transcript tests compare the stream of output. The constructor opens window 1 over the full
// 25 by 80 screen, so it exists before a dialogue writes. Each test passes kb and the scripted
// console to a dialogue, which plays the whole script, and reads inside() afterwards. What an
// earlier form or question wrote is gone by then if the window was cleared in between.
struct MainWindowSession {
  explicit MainWindowSession(std::string_view script) : scripted(script) {
    scripted.console.make_window(1, inverse_attribute, normal_attribute,
                                 "VOQ -- Expert System Development Shell", 0, 0, 25, 80);
  }
  // The 23 rows inside the frame, trailing blanks removed, trailing empty rows dropped.
  std::vector<std::string> inside() const {
    // The frame takes rows 0 and 24 and columns 0 and 79, which leaves rows 1 to 23 and 78 columns
    // from column 1.
    std::vector<std::string> rows;
    for (int row = 1; row <= 23; ++row) {
      std::string text = scripted.row(row).substr(1, 78);
      // For "fever" followed by blanks the last non-blank is at 4, so erase starts at 5. In a
      // blank row the search gives npos, and npos + 1 wraps to 0, which empties the row.
      rows.push_back(text.erase(text.find_last_not_of(' ') + 1));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    // Empty rows at the top and between texts stay, so an index into the result is the window row
    // counted from 0.
    return rows;
  }
  KnowledgeBase kb;
  testing::ScreenSession scripted;
};

using Rows = std::vector<std::string>;

TEST(FormScreens, SimpleImplication) {
  // Single keys and lines are mixed: the first y and the last n are read without Enter, while the
  // five answers between them end with a newline.
  MainWindowSession session("yfever\nhigh temperature\nn\nr\n0.8\nn");
  define_simple_implications(session.kb, session.scripted.console);
  EXPECT_EQ(
      session.inside(),
      (Rows{"", "     DEFINING A SIMPLE IMPLICATION", "",
            "What is to be Concluded from this implication?", "fever",
            "What is in the premise (state it in positive form) ?", "high temperature",
            "Should the premise be preceded by NOT (type y/n)?  n",
            "Is the rule to be reversible or not (type r/n)?   r", "What is the certainty?   0.8",
            "     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N."}));
}

TEST(FormScreens, AndImplicationAfterARefusedNotAnswer) {
  // The refused form is cleared away: only the second attempt stands.
  MainWindowSession session("ylost\nrain\nY\nwet\nrain\ny\ncold\nn\nn\n0.5\nn");
  // The upper-case Y ends the first form before its second condition is asked, so the script goes
  // on at once with wet as the new conclusion.
  define_and_implications(session.kb, session.scripted.console);
  EXPECT_EQ(session.inside(), (Rows{"", "     DEFINING AN AND IMPLICATION", "",
                                    "What is to be Concluded from this implication?", "wet",
                                    "What is the first condition in the premise?", "rain",
                                    "Should this condition be preceded by NOT (type y/n)?  y",
                                    "What is the second condition in the premise?", "cold",
                                    "Should this condition be preceded by NOT (type y/n)?  n",
                                    "Is the rule to be reversible or not (type r/n)?   n",
                                    "What is the certainty?   0.5",
                                    "     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N."}));
}

TEST(FormScreens, OrImplication) {
  MainWindowSession session("ywet\nrain\nn\nsnow\ny\nr\n1\nn");
  define_or_implications(session.kb, session.scripted.console);
  EXPECT_EQ(session.inside()[1], "     DEFINING AN OR IMPLICATION");
  // Row 12 follows from the layout: title on 1, conclusion on 3 and 4, first condition with its
  // NOT answer on 5 to 7, the second on 8 to 10, reversibility on 11.
  EXPECT_EQ(session.inside()[12], "What is the certainty?   1");
}

TEST(FormScreens, FormulaImplicationAfterEsc) {
  // Esc comes at the formula question, after lost was accepted as the conclusion; the next form
  // must ask for the conclusion again and get heavy.
  MainWindowSession session("ylost\n<Esc>heavy\nbmi >= 25\nn\nn\n0.9\nn");
  define_formula_implications(session.kb, session.scripted.console);
  EXPECT_EQ(
      session.inside(),
      (Rows{"", "     DEFINING AN IMPLICATION WITH A FORMULA IN THE PREMISE.", "",
            "What is to be Concluded from this implication?", "heavy",
            "What is the formula that will be the premise?", "bmi >= 25",
            "Should this formula be preceded by NOT (type y/n)?  n",
            "Is the rule to be reversible or not (type r/n)?   n", "What is the certainty?   0.9",
            "     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N."}));
}

TEST(FormScreens, GeneralFormula) {
  MainWindowSession session("ybmi\nweight / (height * height)\nn");
  define_general_formulas(session.kb, session.scripted.console);
  // The empty row before the last prompt comes from two newlines, one after the expression and one
  // that starts the prompt. A certainty is not followed by a newline of its own, so the
  // implication forms show no such row.
  EXPECT_EQ(session.inside(),
            (Rows{"", "     DEFINING A GENERAL PURPOSE FORMULA.", "",
                  "What is name of the variable being defined?", "bmi",
                  "What is the expression that defines the variable?", "weight / (height * height)",
                  "", "     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N."}));
}

TEST(FormScreens, SectionQuestionsAndTheLongOneWrapping) {
  MainWindowSession simple("n");
  define_simple_implications(simple.kb, simple.scripted.console);
  EXPECT_EQ(simple.inside(), (Rows{"", "     COLLECTING RULES", "",
                                   "Do you need to Define SIMPLE implication Nodes? -- type y/n"}));
  // 82 characters in a 78-column window: the last ones go on the next row.
  MainWindowSession formula("n");
  define_formula_implications(formula.kb, formula.scripted.console);
  // The first 78 characters end with the y of "y/n". The four left over are "/n" and two blanks,
  // and inside() trims the blanks.
  EXPECT_EQ(formula.inside(),
            (Rows{"", "     COLLECTING RULES", "",
                  "Do you need implications with relational expressions in the Premise? -- type y",
                  "/n"}));
}

TEST(FormScreens, TerminalNodesFollowOneAnotherDownTheWindow) {
  // Node dialogues have no section question, so the script starts with the first text; the y
  // before cold answers the question for more.
  MainWindowSession session("wet\nycold\nn");
  define_terminal_nodes(session.kb, session.scripted.console);
  // The window is not cleared between nodes, so wet is still there when cold is entered. The node
  // prompt starts with two newlines, which gives the empty row between them.
  EXPECT_EQ(session.inside(), (Rows{"", "     DEFINING THE TERMINAL NODES IN THIS RULE SET.", "",
                                    "Enter the text that defines one terminal node:", "wet",
                                    "     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N.", "",
                                    "Enter the text that defines one terminal node:", "cold",
                                    "     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N."}));
}

TEST(FormScreens, HypothesisNodes) {
  MainWindowSession session("flu\nn");
  define_hypothesis_nodes(session.kb, session.scripted.console);
  EXPECT_EQ(session.inside(), (Rows{"", "     DEFINING THE HYPOTHESIS NODES IN THIS RULE SET.", "",
                                    "Enter the string that defines one hypothesis node:", "flu",
                                    "     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N."}));
}

TEST(FormScreens, ClosingText) {
  // Five n decline the optional sections, t and h are the two nodes, each closed by an n, and the
  // blank at the end is the key that the closing text waits for.
  MainWindowSession session("nnnnnt\nnh\nn ");
  make_rules(session.kb, session.scripted.console);
  EXPECT_EQ(
      session.inside(),
      (Rows{"", "", "     To make these rules permanent, save them to a file (see main menu).", "",
            "     The rules can be changed, after saving,",
            "        by using the edit function (see main menu).", "", "",
            "   Hit any key to continue."}));
}

}  // namespace
}  // namespace voq
