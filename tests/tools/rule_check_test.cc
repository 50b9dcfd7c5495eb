/*
 * Runs the check command on small rule files and compares its whole output, so a changed word,
 * line number or order of findings fails a test. Findings go to one stream and complaints about
 * unreadable files to another, while the returned status sums up the run. Warnings alone leave the
 * status at success, an error in a rule file changes it, and a file that cannot be read outranks
 * both. The last test holds the shipped examples to a stricter rule: not even a warning.
 */
#include "tools/rule_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/scratch_directory.h"
#include "tools/tool_commands.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

// A scratch folder and `voq check` run in it.
struct CheckTest : ::testing::Test {
  // GoogleTest builds a new fixture object for each TEST_F, so the tests share neither this folder
  // object nor the text in the two streams.
  ScratchDirectory scratch{"check"};
  std::ostringstream out, messages;

  int check(std::vector<std::string> files, bool json = false) {
    return check_command({std::move(files), json}, out, messages);
  }
};

// One small rule file per kind of finding, and exactly the lines it gives.
TEST_F(CheckTest, ReportsEachKindOfFindingOnItsLine) {
  const struct {
    std::string name, rules, findings;
  } cases[] = {
      {"malformed.rul",
       "hypothesis_node(\"h\")\r\n"
       "terminal_node(\"t\")\r\n"
       "voq(\"s\", \"r\",\"h\",\"pos\",\"t\",\"dummy\",\"dummy\",0.5)\r\n"
       "voq(\"s\",\"r\",\"h\",\"pos\",\"t\",\"dummy\",\"dummy\",0.5)\r\n",
       "malformed.rul:1: warning: the hypothesis \"h\" is concluded by no implication and is not "
       "a terminal node: it never gets a certainty\n"
       "malformed.rul:2: warning: the terminal node \"t\" is used by no implication and is not a "
       "hypothesis: it is never asked\n"
       "malformed.rul:3: error: the reversibility: expected a text in double quotes\n"},
      // The issue's own example: a plural s typed in one place only.
      {"premise.rul",
       "hypothesis_node(\"print queue stuck\")\n"
       "voq(\"s\",\"r\",\"print queue stuck\",\"pos\",\"print jobs "
       "vanish\",\"dummy\",\"dummy\",0.8)\n"
       "voq(\"s\",\"r\",\"print queue stuck\",\"pos\",\"Paper jam!\",\"dummy\",\"dummy\",0.5)\n"
       "voq(\"s\",\"r\",\"print queue stuck\",\"pos\",\"toner low\",\"dummy\",\"dummy\",0.5)\n"
       "terminal_node(\"print job vanish\")\n"
       "terminal_node(\"paper jam\")\n",
       "premise.rul:2: error: the premise \"print jobs vanish\" is concluded by no implication and "
       "is not a terminal node: it never gets a certainty; did you mean \"print job vanish\" (line "
       "5)?\n"
       "premise.rul:3: error: the premise \"Paper jam!\" is concluded by no implication and is not "
       "a terminal node: it never gets a certainty; did you mean \"paper jam\" (line 6)?\n"
       "premise.rul:4: error: the premise \"toner low\" is concluded by no implication and is not "
       "a terminal node: it never gets a certainty\n"
       "premise.rul:5: warning: the terminal node \"print job vanish\" is used by no implication "
       "and is not a hypothesis: it is never asked\n"
       "premise.rul:6: warning: the terminal node \"paper jam\" is used by no implication and is "
       "not a hypothesis: it is never asked\n"},
      {"nodes.rul",
       "hypothesis_node(\"flu\")\n"
       "hypothesis_node(\"lonely\")\n"
       "voq(\"s\",\"r\",\"flu\",\"pos\",\"fever\",\"dummy\",\"dummy\",0.5)\n"
       "voq(\"s\",\"r\",\"Flu.\",\"pos\",\"fever\",\"dummy\",\"dummy\",0.5)\n"
       "terminal_node(\"fever\")\n"
       "terminal_node(\"unused\")\n"
       "terminal_node(\"lonely\")\n",
       "nodes.rul:4: warning: \"Flu.\" and \"flu\" (line 1) differ only in letter case, blanks or "
       "punctuation: they are different nodes\n"
       "nodes.rul:6: warning: the terminal node \"unused\" is used by no implication and is not a "
       "hypothesis: it is never asked\n"},
      {"vocabulary.rul",
       "hypothesis_node(\"h\")\n"
       "voq(\"x\",\"r\",\"h\",\"pos\",\"t\",\"dummy\",\"dummy\",0.5)\n"
       "voq(\"s\",\"R\",\"h\",\"pos\",\"t\",\"dummy\",\"dummy\",0.5)\n"
       "voq(\"s\",\"r\",\"h\",\"yes\",\"t\",\"dummy\",\"dummy\",1.5)\n"
       "voq(\"a\",\"n\",\"h\",\"pos\",\"t\",\"dummy\",\"t\",-2)\n"
       "voq(\"f\",\"n\",\"h\",\"pos\",\"x > 1\",\"pos\",\"t\",0.5)\n"
       "voq(\"o\",\"n\",\"h\",\"pos\",\"t\",\"Neg\",\"t\",1)\n"
       "terminal_node(\"t\")\n",
       "vocabulary.rul:2: error: the kind \"x\" is not one of s, a, o, f: the implication is never "
       "applied\n"
       "vocabulary.rul:3: error: the reversibility \"R\" is neither r nor n: the implication never "
       "gives a certainty\n"
       "vocabulary.rul:4: error: the polarity \"yes\" is neither pos nor neg: the implication "
       "never "
       "gives a certainty\n"
       "vocabulary.rul:4: error: the rule certainty 1.5 lies outside -1..1\n"
       "vocabulary.rul:5: error: the second polarity \"dummy\" makes the second premise count as "
       "0\n"
       "vocabulary.rul:5: error: the rule certainty -2 lies outside -1..1\n"
       "vocabulary.rul:6: error: a formula implication whose premise-2 fields are not \"dummy\" is "
       "never applied\n"
       "vocabulary.rul:7: error: the polarity \"Neg\" is neither pos nor neg: the implication "
       "never "
       "gives a certainty\n"},
      {"formulas.rul",
       "definer(\"bmi\",\"w / (h * h)\")\n"
       "definer(\"bmi\",\"w\")\n"
       "definer(\"area\",\"len * wid\")\n"
       "definer(\"len\",\"a + b\")\n"
       "definer(\"Spare\",\"1\")\n"
       "definer(\"cmp\",\"a < b\")\n"
       "definer(\"Area\",\"1\")\n"
       "definer(\"gap \",\"1\")\n"
       "hypothesis_node(\"h\")\n"
       "voq(\"f\",\"r\",\"h\",\"pos\",\"bmi + area > spare + gap\",\"dummy\",\"dummy\",0.5)\n"
       "voq(\"f\",\"r\",\"h\",\"pos\",\"5 / 0 > 1\",\"dummy\",\"dummy\",0.5)\n"
       "varvalue(\"w\",70)\n"
       "varvalue(\"ghost\",1)\n",
       "formulas.rul:2: warning: the general formula \"bmi\" is never used: the one on line 1 has "
       "the same name\n"
       "formulas.rul:4: warning: the general formula \"len\" is used only inside other general "
       "formulas, where it is not expanded: its value is asked instead\n"
       "formulas.rul:5: warning: the general formula \"Spare\" is used by no formula; the "
       "formulas use \"spare\", and letter case counts\n"
       "formulas.rul:6: error: the general formula \"cmp\": the expression holds the relational "
       "character \"<\": every side that uses it fails\n"
       "formulas.rul:6: warning: the general formula \"cmp\" is used by no formula\n"
       "formulas.rul:7: warning: the general formula \"Area\" is used by no formula; the "
       "formulas use \"area\", and letter case counts\n"
       "formulas.rul:8: warning: the general formula \"gap \" is used by no formula: its name "
       "holds a blank, and no formula token does\n"
       "formulas.rul:11: error: the formula \"5 / 0 > 1\": the left side divides by zero\n"
       "formulas.rul:13: warning: the variable \"ghost\" has a value but no formula uses it\n"},
      {"repeated.rul",
       "hypothesis_node(\"h\")\n"
       "voq(\"s\",\"r\",\"h\",\"pos\",\"t\",\"dummy\",\"dummy\",0.5)\n"
       "voq(\"s\",\"r\",\"h\",\"pos\",\"t\",\"other\",\"fields\",0.5)\n"  // ignored fields
       "voq(\"s\",\"r\",\"h\",\"pos\",\"t\",\"dummy\",\"dummy\",0.6)\n"
       "terminal_node(\"t\")\n",
       "repeated.rul:3: warning: this implication repeats the one on line 2: both are applied\n"},
      {"cycle.rul",
       "hypothesis_node(\"a\")\n"
       "voq(\"s\",\"r\",\"a\",\"pos\",\"b\",\"dummy\",\"dummy\",0.5)\n"
       "voq(\"a\",\"r\",\"b\",\"pos\",\"c\",\"neg\",\"a\",0.5)\n"
       "voq(\"s\",\"r\",\"c\",\"pos\",\"c\",\"dummy\",\"dummy\",0.5)\n",
       "cycle.rul:3: error: a cycle of implications: \"a\" needs \"b\" needs \"a\"\n"
       "cycle.rul:4: error: a cycle of implications: \"c\" needs \"c\"\n"},
  };
  for (const auto& c : cases) {
    make_file(c.name, c.rules);
    // The cases share the fixture's stream, so without this the findings of earlier files would
    // stand before those of the current one. The other stream is not emptied, which lets the check
    // after the loop cover the whole table.
    out.str({});
    // The expected status follows from the expected text: nodes.rul and repeated.rul give warnings
    // alone and succeed, the other five hold an error.
    EXPECT_EQ(check({c.name}),
              c.findings.find("error:") == std::string::npos ? tool_succeeded : tool_found_error)
        << c.name;
    EXPECT_EQ(out.str(), c.findings) << c.name;
  }
  EXPECT_EQ(messages.str(), "");
}

TEST_F(CheckTest, ChecksTheOtherFilesWhenOneCannotBeRead) {
  make_file("clean.rul", "hypothesis_node(\"t\")\nterminal_node(\"t\")\n");
  make_file("bad.rul", "hypothesis_node(\"t\")\nterminal_node(\"t\",)\n");
  fs::create_directory("folder.rul");
  // The unreadable files stand first and third, so the findings for bad.rul show that the run goes
  // on after each. The status is the usage error although bad.rul also has an error of its own.
  EXPECT_EQ(check({"missing.rul", "clean.rul", "folder.rul", "bad.rul"}), tool_usage_error);
  EXPECT_EQ(messages.str(),
            "voq check: cannot read missing.rul: No such file or directory\n"
            "voq check: cannot read folder.rul: it is a folder\n");
  EXPECT_EQ(out.str(),
            "bad.rul:1: warning: the hypothesis \"t\" is concluded by no implication and is not a "
            "terminal node: it never gets a certainty\n"
            "bad.rul:2: error: expected \")\" after the text\n");
}

TEST_F(CheckTest, GivesTheSameFindingsAsJson) {
  // Code page 437 texts come out as UTF-8: 0x82 is e with an acute accent.
  make_file("caf\xc3\xa9.rul", "hypothesis_node(\"caf\x82\")\n");
  // The byte 0xFF cannot occur in UTF-8, which JSON needs, so the file name comes out with the
  // replacement character U+FFFD.
  make_file("empty\xff.rul", "");
  EXPECT_EQ(check({"caf\xc3\xa9.rul", "empty\xff.rul"}, true), tool_succeeded);
  // Comparing parsed values leaves the order of keys and the spacing free, but the order of the
  // findings still counts.
  EXPECT_EQ(nlohmann::json::parse(out.str()), nlohmann::json::parse(R"([
  {"file": "café.rul", "line": 1, "severity": "warning",
   "message": "the hypothesis \"café\" is concluded by no implication and is not a terminal node: it never gets a certainty"},
  {"file": "empty\ufffd.rul", "line": 1, "severity": "warning", "message": "the file holds no fact"}
])"));
}

TEST(CheckExamples, EveryExampleIsClean) {
  for (const auto& entry : fs::directory_iterator(VOQ_EXAMPLES)) {
    if (entry.path().extension() != ".rul") continue;
    std::ostringstream out, messages;
    EXPECT_EQ(check_command({{entry.path().string()}, false}, out, messages), tool_succeeded)
        << out.str() << messages.str();
    // The status alone would let warnings pass, so the output has to be empty too.
    EXPECT_EQ(out.str(), "") << entry.path();
  }
}

}  // namespace
}  // namespace voq
