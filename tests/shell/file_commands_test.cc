// The rule-file commands on the screen console: their windows and prompts,
// what they leave in the tables and in the files, and the load notice.
#include "shell/file_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kb/knowledge_base.h"
#include "process/command_interpreter.h"
#include "shell/services.h"
#include "support/recording_spooler.h"
#include "support/scratch_directory.h"
#include "support/screen_session.h"

namespace voq {
namespace {

// Fills the interpreter's place in Services; a command that tried to start it would see a failure.
struct NoInterpreter : CommandInterpreter {
  bool run_command(Console&, std::string_view) override { return false; }
};

const std::string flu_rules =
    "voq(\"s\",\"n\",\"flu\",\"pos\",\"fever\",\"dummy\",\"dummy\",0.8)\r\n"
    "terminal_node(\"fever\")\r\n"
    "hypothesis_node(\"flu\")\r\n";

// The text of a window's inside on one screen row, trailing blanks removed.
std::string inside(const testing::ScreenSession& session, int row, int left, int width) {
  std::string text = session.row(row).substr(left, width);
  // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
  // erased and the row reads as "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
// The main window fills all 80 columns, and its frame takes the first and the last, which leaves
// 78 from column 1. The row is counted on the screen, not within the window.
std::string in_main(const testing::ScreenSession& session, int row) {
  return inside(session, row, 1, 78);
}
// The dialogue windows start at column 10 and are 60 wide, so within the frame there are 58
// columns from column 11.
std::string in_dialogue(const testing::ScreenSession& session, int row) {
  return inside(session, row, 11, 58);
}

// Each test runs in a fresh current directory of its own.
class FileCommands : public ::testing::Test {
 protected:
  static void write(const std::string& name, const std::string& bytes) { make_file(name, bytes); }
  static std::string bytes_of(const std::string& name) { return file_bytes(name); }

  // Declared ahead because keys_used_up names the type in its parameter list.
  struct Run;
  // Tries to read one more key. EndOfInput means the command took the whole script; otherwise a
  // key was left over, and this call has consumed it.
  static bool keys_used_up(Run& run) {
    try {
      run.session.console.read_char();
      return false;
    } catch (const EndOfInput&) {
      return true;
    }
  }

  // Runs a command as the dispatcher does, in the main window, with the keys.
  struct Run {
    // The window must be open before a command runs, since notices and prompts are written into it
    // and the tests look for them inside its frame.
    explicit Run(std::string_view keys) : session(keys) {
      session.console.make_window(1, 112, 7, "MAIN", 0, 0, 25, 80);
    }
    testing::ScreenSession session;
    KnowledgeBase kb;
    NoInterpreter interpreter;
    RecordingSpooler spooler;
    // Comes last because it is built from the members above, which must exist by then.
    Services services{kb, session.console, interpreter, spooler};
  };

 private:
  // Google Test builds a new fixture for each test, so files written by one test are not there for
  // the next.
  ScratchDirectory directory_{"file_commands"};
};

TEST_F(FileCommands, TheSaveDialogueAddsTheExtensionToWhateverIsTyped) {
  const struct {
    const char* typed;
    // The extension is added without looking at the text: one already typed is doubled, and an
    // empty entry gives ".rul" instead of counting as a cancel.
    const char* name;
  } cases[] = {{"abc", "abc.rul"}, {"abc.rul", "abc.rul.rul"}, {"", ".rul"}, {"a b", "a b.rul"}};
  for (const auto& c : cases) {
    Run run(std::string(c.typed) + "<Enter>");
    EXPECT_EQ(get_save_file_name(run.session.console), c.name) << c.typed;
  }
}

TEST_F(FileCommands, TheSaveDialogueShowsItsWindowAndStaysAfterEsc) {
  Run run("abc<Esc>");
  // Esc gives no name at all, even with text already typed.
  EXPECT_FALSE(get_save_file_name(run.session.console));
  // The frame is drawn in code page 437. Between the corners are 58 columns; the title takes 13
  // and leaves 45, split into 22 on the left and 23 on the right.
  EXPECT_EQ(inside(run.session, 10, 10, 60),
            "\xda" + std::string(22, '\xc4') + "GET FILE NAME" + std::string(23, '\xc4') + "\xbf");
  EXPECT_EQ(in_dialogue(run.session, 12), "State a DOS filename for this Rule Set.");
  EXPECT_EQ(in_dialogue(run.session, 13), "Do not use a file extension.");
  EXPECT_EQ(in_dialogue(run.session, 14), "abc");
  EXPECT_EQ(run.session.row(19).substr(10, 1), "\xc0");
}

TEST_F(FileCommands, SaveWritesTheTablesToTheNamedFileAndOverwritesWithoutAsking) {
  // Old contents make the overwriting visible: none of them may remain after the save.
  write("abc.rul", "old");
  Run run("abc<Enter>");
  run.kb.terminal_node.add_end({"fever"});
  EXPECT_TRUE(save_command(run.services));
  EXPECT_EQ(bytes_of("abc.rul"), "terminal_node(\"fever\")\r\n");
  EXPECT_EQ(in_main(run.session, 10), "");  // the dialogue window is gone
}

TEST_F(FileCommands, ThePickerListsTheRuleFilesAndDeliversTheChosenOne) {
  // Created in reverse order, so the test shows that the list is sorted: Down moves from a.rul to
  // b.rul.
  write("b.rul", flu_rules);
  write("a.rul", flu_rules);
  write("notes.txt", "");
  Run run("<Down><Enter>");
  EXPECT_EQ(pick_rule_set(run.session.console), "b.rul");
  Run escaped("<Esc>");
  EXPECT_FALSE(pick_rule_set(escaped.session.console));
  EXPECT_NE(escaped.session.row(10).find("PICK A RULE SET"), std::string::npos);
  EXPECT_NE(escaped.session.row(11).find("a.rul"), std::string::npos);
  EXPECT_NE(escaped.session.row(12).find("b.rul"), std::string::npos);
  // The row after the two rule files is blank, so notes.txt was left out.
  EXPECT_EQ(in_dialogue(escaped.session, 13), "");
}

TEST_F(FileCommands, LoadFillsTheTablesFromThePickedFileSilently) {
  write("flu.rul", flu_rules);
  Run run("<Enter>");
  EXPECT_TRUE(load_command(run.services));
  EXPECT_EQ(run.kb.voq.size(), 1u);
  EXPECT_TRUE(run.kb.is_terminal_node("fever"));
  EXPECT_EQ(in_main(run.session, 1), "");  // nothing written in the main window
}

TEST_F(FileCommands, ALoadThatStopsEarlySaysWhereAndWaitsForAKey) {
  write("shop.rul", flu_rules + "voq(\"s\", \"n\")\r\nterminal_node(\"lost\")\r\n");
  // Enter picks the file and x answers the notice.
  Run run("<Enter>x");
  EXPECT_FALSE(load_command(run.services));
  EXPECT_EQ(in_main(run.session, 2),
            "Load stopped at line 4 of shop.rul: the lines from there on were not loaded.");
  EXPECT_EQ(in_main(run.session, 4), "   Hit any key to continue.");
  // One fact in each table: what was read before the stop is kept, although the command reports
  // failure.
  EXPECT_EQ(run.kb.voq.size() + run.kb.terminal_node.size() + run.kb.hypothesis_node.size(), 3u);
  EXPECT_TRUE(keys_used_up(run));
}

TEST_F(FileCommands, ALoadThatStopsAtTrailingEmptyLinesStaysSilent) {
  // Loading still stops and returns false at the first empty line, but no facts are lost, so there
  // is no notice. The script has no key for one: waiting would throw EndOfInput.
  write("flu.rul", flu_rules + "\r\n\r\n");
  Run run("<Enter>");
  EXPECT_FALSE(load_command(run.services));
  EXPECT_EQ(run.kb.terminal_node.size(), 1u);
  EXPECT_EQ(in_main(run.session, 2), "");
}

TEST_F(FileCommands, EditThenYWithAnUnchangedTextRewritesTheFileAndLoadsIt) {
  write("flu.rul", flu_rules);
  // Enter picks the file, F10 leaves the editor and y agrees to save.
  Run run("<Enter><F10>y");
  EXPECT_TRUE(edit_rule_set(run.kb, run.session.console));
  EXPECT_EQ(bytes_of("flu.rul"), flu_rules);
  EXPECT_EQ(run.kb.voq.size(), 1u);
  EXPECT_TRUE(run.kb.is_hypothesis_node("flu"));
  EXPECT_EQ(in_main(run.session, 1), "Save this Rule Set? (type y/n)");
}

TEST_F(FileCommands, EditLeavesTheFileAndTheEmptyTablesForAnyKeyButLowerCaseY) {
  // Upper-case Y, Enter and a function key all count as no.
  for (const char* answer : {"n", "Y", "<Enter>", "<F1>"}) {
    write("flu.rul", flu_rules);
    // The text is really changed before the answer, so an unwanted save would show in the file's
    // bytes.
    Run run(std::string("<Enter><End>changed<F10>") + answer);
    EXPECT_FALSE(edit_rule_set(run.kb, run.session.console)) << answer;
    EXPECT_EQ(bytes_of("flu.rul"), flu_rules) << answer;
    EXPECT_TRUE(run.kb.voq.empty() && run.kb.terminal_node.empty()) << answer;
    // Exactly one key is read as the answer, and no second prompt follows.
    EXPECT_TRUE(keys_used_up(run)) << answer;
  }
}

TEST_F(FileCommands, EditOfABrokenLineLoadsOnlyTheFactsAboveItAndSaysSo) {
  write("flu.rul", flu_rules);
  // Enter in the middle of the first line of the editor splits it in two.
  Run run("<Enter><Down><Right><Right><Enter><F10>yx");
  EXPECT_FALSE(edit_rule_set(run.kb, run.session.console));
  EXPECT_EQ(bytes_of("flu.rul"),
            "voq(\"s\",\"n\",\"flu\",\"pos\",\"fever\",\"dummy\",\"dummy\",0.8)\r\n"
            "te\r\nrminal_node(\"fever\")\r\nhypothesis_node(\"flu\")\r\n");
  EXPECT_EQ(run.kb.voq.size(), 1u);
  EXPECT_TRUE(run.kb.terminal_node.empty());
  EXPECT_EQ(in_main(run.session, 2),
            "Load stopped at line 2 of flu.rul: the lines from there on were not loaded.");
}

// The notice wraps in the window: its first line is enough to show it names
// the character.
TEST_F(FileCommands, ALoadStoppedByACharacterTheCodePageLacksNamesIt) {
  // The first name holds an accented e, which code page 437 has, so that line loads. The euro sign
  // on the second line stops the load.
  write("euro.rul", "terminal_node(\"caf\xC3\xA9\")\r\nterminal_node(\"5 \xE2\x82\xAC\")\r\n");
  Run run("<Enter>x");
  EXPECT_FALSE(load_command(run.services));
  // The window wraps after 78 characters, in the middle of "437": the first row ends in "4" and
  // the next begins with "37". No blank falls at the break, so trimming the rows loses nothing.
  EXPECT_EQ(in_main(run.session, 2) + in_main(run.session, 3),
            "Load stopped at line 2 of euro.rul, at the character U+20AC, which code page 437 "
            "lacks: the lines from there on were not loaded.");
  EXPECT_EQ(run.kb.terminal_node.size(), 1u);
}

// Edit shows code page 437 and writes back what it read: UTF-8 stays UTF-8;
// a file it could not show whole is not opened.
TEST_F(FileCommands, EditWritesAUtf8FileBackInUtf8AndLeavesOneItCannotShow) {
  const std::string utf8 = "terminal_node(\"caf\xC3\xA9\")\r\n";
  write("cafe.rul", utf8);
  // The comma typed at the end of the line proves that the edited text was saved, not the old
  // bytes left in place. The load that follows accepts it.
  Run run("<Enter><End>,<F10>y");
  EXPECT_TRUE(edit_rule_set(run.kb, run.session.console));
  EXPECT_EQ(bytes_of("cafe.rul"), "terminal_node(\"caf\xC3\xA9\"),\r\n");
  // Loading records the encoding of the file in the knowledge base.
  EXPECT_EQ(run.kb.file_encoding, TextEncoding::utf8);

  const std::string euro = "terminal_node(\"\xE2\x82\xAC\")\r\n";
  write("cafe.rul", euro);
  // No F10 or y is scripted, because the editor does not open; x answers the notice.
  Run refused("<Enter>x");
  EXPECT_FALSE(edit_rule_set(refused.kb, refused.session.console));
  EXPECT_EQ(in_main(refused.session, 2),
            "Line 1 of cafe.rul holds the character U+20AC, which code page 437 lacks: the");
  EXPECT_EQ(bytes_of("cafe.rul"), euro);
  EXPECT_TRUE(keys_used_up(refused));
}

TEST_F(FileCommands, PrintHandsThePickedNameToTheSpoolerUnchanged) {
  // A shell would split this name at the blanks and the semicolon if it were unquoted. It must
  // reach the spooler as one string.
  write("a;rm -rf x.rul", flu_rules);
  Run run("<Enter>");
  // Printing works on the picked file, and the loaded rule set must survive it.
  run.kb.terminal_node.add_end({"kept"});
  EXPECT_TRUE(print_command(run.services));
  EXPECT_EQ(run.spooler.printed, std::vector<std::string>{"a;rm -rf x.rul"});
  EXPECT_EQ(run.kb.terminal_node.size(), 1u);
}

TEST_F(FileCommands, InspectListsTheLoadedRuleSet) {
  Run run("x");
  run.kb.terminal_node.add_end({"fever"});
  EXPECT_TRUE(inspect_command(run.services));
  // The listing shows the fact without quotes and with a full stop, unlike the form saved in
  // files.
  EXPECT_EQ(in_main(run.session, 1), "terminal_node(fever).");
  EXPECT_EQ(in_main(run.session, 5), "   Hit any key to continue.");
}

}  // namespace
}  // namespace voq
