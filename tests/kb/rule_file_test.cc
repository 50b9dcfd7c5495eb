// Rule files: the exact bytes written, the round trip of every table, and the
// reading rules for hand-edited files.
#include "kb/rule_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "screen/plain_console.h"
#include "support/every_table.h"
#include "support/scratch_directory.h"
#include "support/table_facts.h"
#include "text/number_text.h"

namespace voq {
namespace {

struct AwkwardReals {
  double third, tiny, large, negative_zero, whole;
};
constexpr AwkwardReals exact{1.0 / 3, 1e-11, 2.5e9, -0.0, 5};
constexpr AwkwardReals as_saved{0.33333333333, 1e-11, 2.5e9, 0, 5};

// One fact in every table, with the texts a rule file must carry unchanged:
// quotes, backslashes, line feeds, commas, parentheses, "dummy", empty texts
// and code page 437 letters.
void fill_every_table(KnowledgeBase& kb, const AwkwardReals& reals) {
  kb.adjustflag.add_front({});
  kb.convstack.add_front({"("});
  kb.danswer.add_end({"flu, or \"cold\"", reals.third});
  kb.dbvoq.add_front({"s", "n", "flu", "pos", "fever", "dummy", "dummy", 0.8});
  kb.definer.add_end({"bmi", "weight/(height*height)"});
  kb.evidence.add_front({"caf\x82 \\ back", -1});
  kb.hypothesis_node.add_end({"dummy"});
  kb.voq.add_end({"a", "r", "two\nlines", "neg", "", "pos", "x)y", reals.tiny});
  kb.infer_summary.add_end(
      {{"o", "n", "M\x81ller", "pos", "p", "neg", "q", reals.large}, reals.whole});
  kb.stackvalue.add_front({reals.negative_zero});
  kb.tdbvoq.add_front({"f", "n", "heavy", "pos", "w > 90", "dummy", "dummy", -0.5});
  kb.terminal_node.add_end({""});
  kb.varvalue.add_end({"w", 80});
}

std::string outcome(const LoadResult& result) {
  const char* ends[] = {"loaded", "failed", "stopped"};
  return std::string(ends[static_cast<int>(result.end)]) + " at " + std::to_string(result.line);
}

class RuleFile : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (scratch_.path() / name).string(); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }
  bool save(const KnowledgeBase& kb, const std::string& name) {
    return save_tables(kb, console, path(name));
  }
  // The texts of the terminal nodes, in table order.
  static std::vector<std::string> terminals(const KnowledgeBase& kb) {
    std::vector<std::string> texts;
    for (const TerminalNode& node : kb.terminal_node.each()) texts.push_back(node.text);
    return texts;
  }

  std::istringstream keys{"x"};
  std::ostringstream screen;
  PlainConsole console{keys, screen};

 private:
  ScratchDirectory scratch_{"voq_rule_file"};
};

const std::filesystem::path fixtures = VOQ_KB_FIXTURES;

TEST_F(RuleFile, SavesEveryTableByteForByteAsTheFixture) {
  KnowledgeBase kb;
  fill_every_table(kb, exact);
  ASSERT_TRUE(save(kb, "saved.rul"));
  EXPECT_EQ(file_bytes(path("saved.rul")), file_bytes(fixtures / "every_table.rul"));
  EXPECT_EQ(screen.str(), "");
}

TEST_F(RuleFile, LoadsTheFixtureBackIntoEveryTableAndSavesItIdentically) {
  KnowledgeBase loaded;
  EXPECT_EQ(outcome(load_tables(loaded, (fixtures / "every_table.rul").string())), "loaded at 0");
  KnowledgeBase expected;
  fill_every_table(expected, as_saved);
  expect_same_tables(loaded, expected);
  ASSERT_TRUE(save(loaded, "again.rul"));
  EXPECT_EQ(file_bytes(path("again.rul")), file_bytes(fixtures / "every_table.rul"));
}

TEST_F(RuleFile, KeepsTableOrderAndDuplicatesThroughARoundTrip) {
  KnowledgeBase kb;
  for (auto text : {"b", "a", "b", "\"", "\\", "\\n", "\n\n", "dummy", ""})
    kb.terminal_node.add_end({text});
  kb.evidence.add_front({"x", 1});
  kb.evidence.add_front({"y", 0.25});
  ASSERT_TRUE(save(kb, "order.rul"));
  KnowledgeBase loaded;
  EXPECT_TRUE(load_tables(loaded, path("order.rul")).loaded());
  expect_same_tables(loaded, kb);
}

TEST_F(RuleFile, AnEmptyKnowledgeBaseSavesAnEmptyFileThatLoadsNothing) {
  KnowledgeBase kb;
  ASSERT_TRUE(save(kb, "empty.rul"));
  EXPECT_EQ(file_bytes(path("empty.rul")), "");
  EXPECT_EQ(outcome(load_tables(kb, path("empty.rul"))), "failed at 0");
  EXPECT_TRUE(kb.voq.empty());
}

TEST_F(RuleFile, AMissingFileFailsSilently) {
  KnowledgeBase kb;
  EXPECT_EQ(outcome(load_tables(kb, path("nowhere.rul"))), "failed at 0");
}

TEST_F(RuleFile, AFileThatCannotBeCreatedFailsWithAMessageNamingIt) {
  KnowledgeBase kb;
  fill_every_table(kb, exact);
  const std::string name = path("no_such_folder/x.rul");
  EXPECT_FALSE(save_tables(kb, console, name));
  EXPECT_NE(screen.str().find(name), std::string::npos) << screen.str();
}

TEST_F(RuleFile, LoadingAddsAtTheEndWithoutEmptyingAnything) {
  KnowledgeBase kb;
  kb.terminal_node.add_end({"old"});
  write("more.rul", "terminal_node(\"new\")\r\n");
  EXPECT_TRUE(load_tables(kb, path("more.rul")).loaded());
  EXPECT_EQ(terminals(kb), (std::vector<std::string>{"old", "new"}));
}

TEST_F(RuleFile, ReadsLineFeedLinesStrayCarriageReturnsAndALastLineWithoutALineEnd) {
  KnowledgeBase kb;
  write("mixed.rul", "terminal_node(\"a\")\nterminal_node(\"b\r\")\r\nterminal_node(\"c\")");
  EXPECT_EQ(outcome(load_tables(kb, path("mixed.rul"))), "loaded at 0");
  EXPECT_EQ(terminals(kb), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RuleFile, ToleratesWhatTheReadingRulesAllow) {
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"terminal_node(\"a\")whatever follows", "a"},
      {"terminal_node(\"a\\qb\")", "a\\qb"},
      {"terminal_node(\"a\\\\\")", "a\\"},
      {"terminal_node(\"tab\there\")", "tab\there"},
  };
  for (const auto& c : cases) {
    KnowledgeBase kb;
    write("one.rul", std::string(c.line) + "\r\n");
    EXPECT_TRUE(load_tables(kb, path("one.rul")).loaded()) << c.line;
    EXPECT_EQ(terminals(kb), std::vector<std::string>{c.text}) << c.line;
  }
  KnowledgeBase kb;
  write("more.rul",
        "adjustflag(anything\r\nstackvalue(  5.)\r\nstackvalue(.5)\r\nstackvalue(-.5e-1)\r\n"
        "stackvalue(1E+02)\r\nstackvalue(1.E-11)\r\nstackvalue(-1e-400)\r\n"
        "evidence(\"x\", -2)\r\n");
  EXPECT_TRUE(load_tables(kb, path("more.rul")).loaded());
  EXPECT_EQ(kb.adjustflag.size(), 1u);
  std::vector<double> values;
  for (const StackValue& fact : kb.stackvalue.each()) values.push_back(fact.value);
  EXPECT_EQ(values, (std::vector<double>{5, 0.5, -0.05, 100, 1e-11, 0}));
  EXPECT_EQ(kb.evidence_of("x").first()->certainty, -2);
}

// Each way a line can be wrong stops the load at that line and keeps the facts
// above it; a following well-formed line is never read.
TEST_F(RuleFile, StopsAtTheFirstLineThatIsNotAWellFormedFact) {
  const char* bad_lines[] = {
      " terminal_node(\"b\")",                                        // leading blank
      "voq(\"s\", \"n\",\"c\",\"pos\",\"p\",\"dummy\",\"dummy\",1)",  // blank after a comma
      "terminal(\"b\")",                                              // not a table name
      "Terminal_node(\"b\")",                                         // letter case
      "terminal_node (\"b\")",                                        // blank after the name
      "danswer,\"b\",1)",                                             // no opening parenthesis
      "terminal_node[\"b\"]",                                         // another bracket
      "terminal_node(b)",                                             // no opening quote
      "terminal_node(\"b)",                                           // no closing quote
      "terminal_node(\"b\\",                                          // backslash at the end
      "terminal_node(\"b\"",                                          // no closing parenthesis
      "danswer(\"b\"1)",                                              // no comma
      "danswer(\"b\")",                                               // a field too few
      "terminal_node(\"b\",\"c\")",                                   // a field too many
      "danswer(1,1)",                                                 // number for a text
      "danswer(\"b\",\"1\")",                                         // text for a number
      "stackvalue(-)",                                                // minus without digits
      "stackvalue(+5)",                                               // plus sign
      "stackvalue(.)",                                                // point without digits
      "stackvalue(5 )",                                               // blank after the number
      "stackvalue(1e)",                                               // exponent without digits
      "stackvalue(inf)",                                              // a word for a number
      "stackvalue(-nan)",                                             // likewise
      "stackvalue(0x10)",                                             // hexadecimal
      "infer_summary(dbvoq(\"s\",\"n\",\"c\",\"pos\",\"p\",\"dummy\",\"dummy\",1),1)",
      "infer_summary(voq(\"s\",\"n\"),1)",  // short nested record
      "infer_summary(voq(\"s\",\"n\",\"c\",\"pos\",\"p\",\"dummy\",\"dummy\",1))",
      "adjustflag ",        // blank in the name
      "stackvalue(1e400)",  // beyond the range of a real
      "danswer(\"b\",1E999)",
      "evidence(\"b\",-1E999)",
      "voq(\"s\",\"n\",\"c\",\"pos\",\"p\",\"dummy\",\"dummy\",1E999)",
  };
  for (const char* bad : bad_lines) {
    KnowledgeBase kb;
    write("bad.rul",
          std::string("terminal_node(\"a\")\r\n") + bad + "\r\n\")\r\nterminal_node(\"c\")\r\n");
    EXPECT_EQ(outcome(load_tables(kb, path("bad.rul"))), "stopped at 2") << bad;
    EXPECT_EQ(terminals(kb), std::vector<std::string>{"a"}) << bad;
    EXPECT_TRUE(kb.danswer.empty() && kb.stackvalue.empty() && kb.infer_summary.empty()) << bad;
  }
}

// The reader says what it found wrong with the line that stopped it.
TEST_F(RuleFile, AStopSaysWhatIsWrongWithTheLine) {
  const struct {
    const char* line;
    const char* problem;
  } cases[] = {
      {"", "expected one of the table names at the start of the line"},
      {" voq(", "expected one of the table names at the start of the line"},
      {"danswer,\"b\",1)", "expected \"(\" after the table name"},
      {"danswer(b,1)", "the hypothesis: expected a text in double quotes"},
      {"danswer(\"b,1)", "the hypothesis: the closing double quote is missing"},
      {"danswer(\"b\"1)", "expected \",\" after the hypothesis"},
      {"danswer(\"b\",x)", "the certainty: expected a real number"},
      {"danswer(\"b\",1E999)", "the certainty: the number is beyond the range of a real"},
      {"danswer(\"b\",1", "expected \")\" after the certainty"},
      {"voq(\"s\", \"n\")", "the reversibility: expected a text in double quotes"},
      {"infer_summary(dbvoq(\"s\"),1)", "the rule: expected voq("},
      {"infer_summary(voq\"s\"),1)", "the rule: expected voq("},
      {"infer_summary(voq(\"s\",\"n\"),1)", "expected \",\" after the reversibility"},
      {"infer_summary(voq(\"s\",\"n\",\"c\",\"pos\",\"p\",\"dummy\",\"dummy\",.),1)",
       "the certainty: expected a real number"},
  };
  for (const auto& c : cases) {
    KnowledgeBase kb;
    write("bad.rul", std::string("terminal_node(\"a\")\r\n") + c.line + "\r\nadjustflag\r\n");
    const LoadResult result = load_tables(kb, path("bad.rul"));
    EXPECT_EQ(result.line, 2u) << c.line;
    EXPECT_EQ(result.problem, c.problem) << c.line;
  }
  KnowledgeBase kb;
  write("good.rul", "terminal_node(\"a\")\r\n");
  EXPECT_EQ(load_tables(kb, path("good.rul")).problem, "");
}

TEST_F(RuleFile, AStopIsSilentOnlyWhenNothingButBlanksFollows) {
  const struct {
    const char* bytes;
    const char* outcome;
    std::size_t kept;
  } cases[] = {
      {"terminal_node(\"a\")\r\n\r\n", "failed at 2", 1},
      {"terminal_node(\"a\")\r\n\r\n\r\n   \r\n", "failed at 2", 1},
      {"terminal_node(\"a\")\r\n   \r\n", "failed at 2", 1},
      {"\r\n", "failed at 1", 0},
      {"terminal_node(\"a\")\r\n\r\nterminal_node(\"b\")\r\n", "stopped at 2", 1},
      {"terminal_node(\"a\")\r\nbroken\r\n", "stopped at 2", 1},
      {"terminal_node(\"a\")\r\nterminal_node(\"b", "stopped at 2", 1},
  };
  for (const auto& c : cases) {
    KnowledgeBase kb;
    write("stop.rul", c.bytes);
    EXPECT_EQ(outcome(load_tables(kb, path("stop.rul"))), c.outcome) << c.bytes;
    EXPECT_EQ(terminals(kb).size(), c.kept) << c.bytes;
  }
}

// A file of many batches, read side by side: the facts are added in the
// order of the lines, and a stop deep in it keeps exactly the facts above it,
// whichever batches after it were read by then, and names its line.
TEST_F(RuleFile, AStopDeepInALargeFileKeepsExactlyTheFactsAboveIt) {
  const struct {
    std::size_t stopping_line;
    const char* stopper;
    const char* after;
    const char* outcome;
  } cases[] = {
      {60'001, "broken", "terminal_node(\"more\")\n", "stopped at 60001"},
      {60'001, "", "\n  \n", "failed at 60001"},
      {123, "terminal_node(\"b", "", "stopped at 123"},
  };
  for (const auto& c : cases) {
    std::string bytes;
    for (std::size_t line = 1; line < c.stopping_line; ++line)
      bytes += "terminal_node(\"fact " + std::to_string(line) + "\")\n";
    bytes += std::string(c.stopper) + "\n";
    for (int line = 0; line < 20'000 && *c.after != 0; ++line) bytes += c.after;
    write("deep.rul", bytes);
    for (const std::size_t block : {std::size_t{1} << 20, std::size_t{4096}}) {
      KnowledgeBase kb;
      const LoadResult result = load_tables(kb, path("deep.rul"), block);
      EXPECT_EQ(outcome(result), c.outcome) << c.stopper << " " << block;
      const std::vector<std::string> kept = terminals(kb);
      ASSERT_EQ(kept.size(), c.stopping_line - 1) << c.stopper << " " << block;
      for (std::size_t index = 0; index < kept.size(); ++index)
        ASSERT_EQ(kept[index], "fact " + std::to_string(index + 1)) << block;
    }
  }
}

TEST_F(RuleFile, ReadsLinesLongerThanAReadBlock) {
  KnowledgeBase kb;
  const std::string long_text(3 << 20, 'x');
  kb.terminal_node.add_end({long_text});
  kb.terminal_node.add_end({"after"});
  ASSERT_TRUE(save(kb, "long.rul"));
  KnowledgeBase loaded;
  EXPECT_TRUE(load_tables(loaded, path("long.rul")).loaded());
  EXPECT_EQ(terminals(loaded), (std::vector<std::string>{long_text, "after"}));
}

// Several megabytes, so the file goes out in many pieces: reals of many
// values among a repeated one, and texts that need more escapes than room was
// set aside for. Every line comes out as it should and reads back the same.
TEST_F(RuleFile, SavesALargeRuleSetByteForByteAndLoadsItBack) {
  KnowledgeBase kb;
  std::string expected;
  constexpr int count = 40000;
  for (int index = 0; index < count; ++index) {
    const double value = index % 2 ? 0.8 : index / 8.0 - 1000;
    kb.stackvalue.add_end({value});
    expected += "stackvalue(" + number_text(value) + ")\r\n";
  }
  std::string quotes, escaped_quotes;
  for (int quote = 0; quote < 40; ++quote) {
    quotes += '"';
    escaped_quotes += "\\\"";
  }
  for (int index = 0; index < count; ++index) {
    const std::string number = std::to_string(index);
    kb.terminal_node.add_end({"node " + quotes + number + "\n of a rule set"});
    expected += "terminal_node(\"node " + escaped_quotes + number + "\\n of a rule set\")\r\n";
  }
  ASSERT_TRUE(save(kb, "large.rul"));
  const std::string saved = file_bytes(path("large.rul"));
  EXPECT_EQ(saved.size(), expected.size());
  EXPECT_TRUE(saved == expected);
  KnowledgeBase loaded;
  EXPECT_TRUE(load_tables(loaded, path("large.rul")).loaded());
  expect_same_tables(loaded, kb);
}

// Over many batches of lines, each nested rule record goes to its own fact.
TEST_F(RuleFile, LoadsManyNestedRecordsEachIntoItsOwnFact) {
  KnowledgeBase kb;
  for (int index = 0; index < 1000; ++index) {
    const std::string number = std::to_string(index);
    const VoqRecord rule{"s",     "r",     "conclusion " + number, "pos", "premise " + number,
                         "dummy", "dummy", index / 1000.0};
    kb.voq.add_end(rule);
    if (index % 3 == 0) kb.infer_summary.add_end({rule, -index / 1000.0});
    if (index % 7 == 0) kb.terminal_node.add_end({"premise " + number});
  }
  ASSERT_TRUE(save(kb, "records.rul"));
  KnowledgeBase loaded;
  EXPECT_TRUE(load_tables(loaded, path("records.rul"), 4096).loaded());
  expect_same_tables(loaded, kb);
}

// The same rule set with accented texts, once in UTF-8 and once in code page
// 437: both load to the same tables and save back byte for byte.
TEST_F(RuleFile, ReadsUtf8AndCodePage437AndWritesEachBackInItsOwnEncoding) {
  const struct {
    const char* fixture;
    TextEncoding encoding;
  } twins[] = {{"accents_utf8.rul", TextEncoding::utf8},
               {"accents_cp437.rul", TextEncoding::cp437}};
  KnowledgeBase loaded[2];
  for (const auto& twin : twins) {
    KnowledgeBase& kb = loaded[&twin - twins];
    EXPECT_TRUE(load_tables(kb, (fixtures / twin.fixture).string()).loaded()) << twin.fixture;
    EXPECT_EQ(kb.file_encoding, twin.encoding) << twin.fixture;
    EXPECT_EQ(terminals(kb),
              (std::vector<std::string>{"le voyant est \x82teint", "il fait tr\x8As froid"}));
    ASSERT_TRUE(save(kb, "saved.rul"));
    EXPECT_EQ(file_bytes(path("saved.rul")), file_bytes(fixtures / twin.fixture)) << twin.fixture;
  }
  expect_same_tables(loaded[0], loaded[1]);
  loaded[0].clear_rule_set();  // what Make Rules and Load start from
  EXPECT_EQ(loaded[0].file_encoding, TextEncoding::cp437);
}

// The load keeps a line whose code page 437 bytes happen to be valid UTF-8;
// the line that made the file code page 437 is not kept. The save must still
// read back as the same texts.
TEST_F(RuleFile, ACodePage437RuleSetWhoseBytesReadAsUtf8LoadsBackTheSame) {
  KnowledgeBase kb;
  load_tables(kb,
              write("mixed.rul", "terminal_node(\"is(,\xDD\x9Bum\")\r\nterminal_node(\"\xFF\r\n"));
  EXPECT_EQ(kb.file_encoding, TextEncoding::cp437);
  ASSERT_TRUE(save(kb, "saved.rul"));
  KnowledgeBase reloaded;
  EXPECT_TRUE(load_tables(reloaded, path("saved.rul")).loaded());
  EXPECT_EQ(terminals(reloaded), (std::vector<std::string>{"is(,\xDD\x9Bum"}));
  ASSERT_TRUE(save(reloaded, "again.rul"));
  EXPECT_EQ(file_bytes(path("again.rul")), file_bytes(path("saved.rul")));
}

TEST_F(RuleFile, ACharacterTheCodePageLacksStopsTheLoadAtItsLineNamingIt) {
  KnowledgeBase kb;
  const LoadResult result = load_tables(
      kb, write("euro.rul",
                "terminal_node(\"caf\xC3\xA9\")\r\nterminal_node(\"5 \xE2\x82\xAC\")\r\n"
                "terminal_node(\"after\")\r\n"));
  EXPECT_EQ(outcome(result), "stopped at 2");
  EXPECT_EQ(result.character, U'\u20AC');
  EXPECT_EQ(terminals(kb), std::vector<std::string>{"caf\x82"});
  // A malformed line before it stops the load first, as ever.
  const LoadResult earlier =
      load_tables(kb, write("both.rul", "bad\r\nterminal_node(\"\xC5\x90\")\r\n"));
  EXPECT_EQ(outcome(earlier), "stopped at 1");
  EXPECT_EQ(earlier.character, 0u);
}

// A file read in blocks of any size loads as it does in one: lines, CR LF
// pairs and UTF-8 characters cut by a block's end, UTF-8 that shows only
// after the first block, and UTF-8 that turns out invalid late.
TEST_F(RuleFile, LoadsTheSameWhereverTheReadBlocksEnd) {
  using enum TextEncoding;
  const struct {
    const char* name;
    std::string bytes;
    const char* outcome;
    std::vector<std::string> texts;
    TextEncoding encoding;
    char32_t character = 0;
  } cases[] = {
      {"ascii",
       "terminal_node(\"first\")\r\nterminal_node(\"second\")\r\nterminal_node(\"x\")",
       "loaded at 0",
       {"first", "second", "x"},
       cp437},
      {"carriage returns",
       "terminal_node(\"a\r\")\r\r\nterminal_node(\"b\")\r",
       "loaded at 0",
       {"a", "b"},
       cp437},
      {"UTF-8 after ASCII lines",
       "terminal_node(\"plain\")\r\nterminal_node(\"caf\xC3\xA9 \xE2\x94\x80\")\r\n",
       "loaded at 0",
       {"plain", "caf\x82 \xC4"},
       utf8},
      {"invalid UTF-8 late",
       "terminal_node(\"caf\xC3\xA9\")\r\nterminal_node(\"plain\")\r\nterminal_node(\"\xFF\")\r\n",
       "loaded at 0",
       {"caf\xC3\xA9", "plain", "\xFF"},
       cp437},
      {"UTF-8 cut off at the end",
       "terminal_node(\"\xC3\xA9\")\r\n\xE2\x82",
       "stopped at 2",
       {"\xC3\xA9"},
       cp437},
      {"a character the code page lacks, late",
       "terminal_node(\"\xC3\xA9\")\r\nterminal_node(\"plain\")\r\nterminal_node(\"5 "
       "\xE2\x82\xAC\")\r\n"
       "terminal_node(\"after\")\r\n",
       "stopped at 3",
       {"\x82", "plain"},
       utf8,
       U'\u20AC'},
      {"a stop before the first UTF-8",
       "terminal_node(\"a\")\r\nbroken\r\nterminal_node(\"caf\xC3\xA9\")\r\n",
       "stopped at 2",
       {"a"},
       utf8},
      // The line that the code page stops is lost, so the blank line before it
      // is no silent end.
      {"blanks before a character the code page lacks",
       "terminal_node(\"a\")\r\n\r\n  \r\nterminal_node(\"\xE2\x82\xAC\")\r\n",
       "stopped at 2",
       {"a"},
       utf8},
      {"blanks to the end", "terminal_node(\"a\")\r\n\r\n  \r\n\r\n", "failed at 2", {"a"}, cp437},
  };
  for (const auto& c : cases) {
    write("blocks.rul", c.bytes);
    for (const std::size_t block : {1, 2, 3, 5, 8, 13, 4096}) {
      KnowledgeBase kb;
      const LoadResult result = load_tables(kb, path("blocks.rul"), block);
      EXPECT_EQ(outcome(result), c.outcome) << c.name << ", blocks of " << block;
      EXPECT_EQ(terminals(kb), c.texts) << c.name << ", blocks of " << block;
      EXPECT_EQ(kb.file_encoding, c.encoding) << c.name << ", blocks of " << block;
      EXPECT_EQ(result.character, c.character) << c.name << ", blocks of " << block;
    }
  }
}

// Together the example rule sets show every kind of implication, NOT
// premises, both reversibilities and a general purpose formula.
TEST(ExampleRuleSets, LoadCompletelyAndTogetherUseEveryFeature) {
  std::set<std::string> kinds, polarities, reversibilities;
  std::size_t formulas = 0, files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VOQ_EXAMPLES)) {
    if (entry.path().extension() != ".rul") continue;
    ++files;
    KnowledgeBase kb;
    EXPECT_TRUE(load_tables(kb, entry.path().string()).loaded()) << entry.path();
    EXPECT_FALSE(kb.hypothesis_node.empty()) << entry.path();
    std::set<std::string> conclusions;
    for (const VoqRecord& rule : kb.voq.each()) conclusions.insert(rule.conclusion);
    // A premise that is neither asked nor concluded would never have a certainty.
    auto is_known = [&](const std::string& premise) {
      return kb.is_terminal_node(premise) || conclusions.contains(premise);
    };
    for (const VoqRecord& rule : kb.voq.each()) {
      kinds.insert(rule.kind);
      polarities.insert({rule.polarity1, rule.polarity2});
      reversibilities.insert(rule.reversibility);
      const bool uses_premise2 = rule.kind == "a" || rule.kind == "o";
      EXPECT_EQ(rule.premise2 == "dummy", !uses_premise2) << rule.conclusion;
      EXPECT_TRUE(rule.kind == "f" || is_known(rule.premise1)) << rule.premise1;
      EXPECT_TRUE(!uses_premise2 || is_known(rule.premise2)) << rule.premise2;
    }
    formulas += kb.definer.size();
  }
  EXPECT_GE(files, 3u);
  EXPECT_EQ(kinds, (std::set<std::string>{"a", "f", "o", "s"}));
  EXPECT_TRUE(polarities.contains("neg") && polarities.contains("pos"));
  EXPECT_EQ(reversibilities, (std::set<std::string>{"n", "r"}));
  EXPECT_GE(formulas, 1u);
}

}  // namespace
}  // namespace voq
