// The dispatch table: item texts and order, which tables each command
// empties before it starts, and the commands built into the shell itself.
#include "shell/dispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kb/knowledge_base.h"
#include "process/command_interpreter.h"
#include "screen/plain_console.h"
#include "support/every_table.h"
#include "support/recording_spooler.h"

namespace voq {
namespace {

// Stands in for the real interpreter. It keeps the texts it is handed and answers with the value
// of starts, so a test can make a start fail by clearing that flag.
class RecordingInterpreter : public CommandInterpreter {
 public:
  bool run_command(Console&, std::string_view text) override {
    // The view is copied into a string, because the caller's text need not outlive the call.
    commands.emplace_back(text);
    return starts;
  }
  std::vector<std::string> commands;
  bool starts = true;
};

// The names of the tables that are empty.
std::string empty_tables(const KnowledgeBase& kb) {
  // The map sorts by name, so the result is alphabetical whatever the order here: voq comes last
  // although it is listed after hypothesis_node. The expected strings below must keep that order.
  const std::map<std::string, bool> tables = {{"adjustflag", kb.adjustflag.empty()},
                                              {"convstack", kb.convstack.empty()},
                                              {"danswer", kb.danswer.empty()},
                                              {"dbvoq", kb.dbvoq.empty()},
                                              {"definer", kb.definer.empty()},
                                              {"evidence", kb.evidence.empty()},
                                              {"hypothesis_node", kb.hypothesis_node.empty()},
                                              {"voq", kb.voq.empty()},
                                              {"infer_summary", kb.infer_summary.empty()},
                                              {"stackvalue", kb.stackvalue.empty()},
                                              {"tdbvoq", kb.tdbvoq.empty()},
                                              {"terminal_node", kb.terminal_node.empty()},
                                              {"varvalue", kb.varvalue.empty()}};
  std::string names;
  // A blank goes before each name except the first, so a knowledge base with no empty table gives
  // "".
  for (const auto& [name, empty] : tables)
    if (empty) names += (names.empty() ? "" : " ") + name;
  return names;
}

// Members are initialised in the order of declaration, so console must follow the two streams, and
// services must follow the four objects it is built from.
struct Shell {
  KnowledgeBase kb;
  std::istringstream keys;  // none: a command that waits for one ends there
  std::ostringstream screen;
  PlainConsole console{keys, screen};
  RecordingInterpreter interpreter;
  RecordingSpooler spooler;
  Services services{kb, console, interpreter, spooler};
};

// What the command's own clearing leaves empty in a full knowledge base.
std::string tables_emptied_by(const MenuCommand& command) {
  KnowledgeBase kb;
  // Filling comes first, so that a table found empty afterwards was emptied by the command and not
  // merely never filled.
  fill_every_table(kb);
  // A command may have no clearing function; it then leaves the tables full and the result is "".
  if (command.clear_tables) command.clear_tables(kb);
  return empty_tables(kb);
}

TEST(Dispatch, MenuItemsAreTheTenCommandsInOrder) {
  const std::vector<std::string> expected = {"Help Information",
                                             "Make Rules for a New Expert System",
                                             "Inspect the Rule Set that is Loaded",
                                             "Save the Rule Set that is Loaded",
                                             "Load an Existing Rule Set",
                                             "Run the Presently Loaded Expert System",
                                             "Edit an Existing Rule Set",
                                             "Print an Existing Rule Set",
                                             "DOS Access",
                                             "End this program."};
  EXPECT_EQ(menu_items(), expected);
  // Choices count from 1 and the vector from 0: End is the tenth item, at index 9, so this holds
  // when end_choice is 10.
  EXPECT_EQ(menu_items()[end_choice - 1], "End this program.");
}

TEST(Dispatch, EachCommandEmptiesItsTablesBeforeItStarts) {
  const std::string all =
      "adjustflag convstack danswer dbvoq definer evidence hypothesis_node infer_summary "
      "stackvalue tdbvoq terminal_node varvalue voq";
  // Running a consultation leaves definer, hypothesis_node, terminal_node and voq alone. Emptying
  // these too would take away the rule set that is about to run.
  const std::string consultation_and_stacks =
      "adjustflag convstack danswer dbvoq evidence infer_summary stackvalue tdbvoq varvalue";
  const struct {
    int choice;
    std::string emptied;
  } cases[] = {{1, ""},  {2, all}, {3, ""}, {4, ""}, {5, all}, {6, consultation_and_stacks},
               {7, all}, {8, ""},  {9, ""}, {10, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(tables_emptied_by(menu_commands()[c.choice - 1]), c.emptied) << "choice " << c.choice;
}

TEST(Dispatch, EmptiesTheTablesBeforeTheCommandRuns) {
  Shell shell;
  // With tables that were empty from the start, the comparison below would hold even if the
  // dispatcher cleared nothing.
  fill_every_table(shell.kb);
  // Make Rules waits for its first key with the tables already empty.
  EXPECT_THROW(dispatch_command(2, shell.services), EndOfInput);
  // Index 1 is choice 2. The expectation comes from the command's own clearing function, so this
  // test checks when the clearing happens, and the one above checks which tables it covers.
  EXPECT_EQ(empty_tables(shell.kb), tables_emptied_by(menu_commands()[1]));
}

TEST(Dispatch, ChoicesWithoutACommandFail) {
  // 0 and 11 lie just outside the valid range of 1 to 10, -1 and 255 further off.
  for (int choice : {0, -1, 11, 255}) {
    Shell shell;
    EXPECT_FALSE(dispatch_command(choice, shell.services)) << choice;
  }
}

TEST(Dispatch, EndSucceedsAndDosAccessStartsTheInterpreterWithTheEmptyText) {
  Shell shell;
  EXPECT_TRUE(dispatch_command(end_choice, shell.services));
  EXPECT_TRUE(dispatch_command(9, shell.services));
  // One entry after two commands shows that DOS Access started the interpreter once and that End
  // did not start it.
  EXPECT_EQ(shell.interpreter.commands, std::vector<std::string>{""});
  // The interpreter's failure to start must come back as the result of the command.
  shell.interpreter.starts = false;
  EXPECT_FALSE(dispatch_command(9, shell.services));
}

TEST(Dispatch, HelpWithoutItsFileFailsSilently) {
  Shell shell;
  // The tests run in a folder without voqshell.hlp.
  EXPECT_FALSE(dispatch_command(1, shell.services));
  // The return value is the only sign of the failure; no message reaches the screen.
  EXPECT_EQ(shell.screen.str(), "");
}

}  // namespace
}  // namespace voq
