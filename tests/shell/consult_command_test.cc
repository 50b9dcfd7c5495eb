/*
 * Runs consult_command and test_command on rule sets, mostly small ones written into a scratch
 * folder, and checks three things: the status returned, the text on the output stream and the text
 * on the message stream. A test writes its files, passes their paths through options and hands any
 * typed answers to consult, which feeds them in as standard input. Results, differences and JSON
 * come back in out; questions, warnings and errors come back in messages. Both streams keep
 * growing from one call to the next, so a test that makes several runs clears them before it
 * compares again.
 */
#include "shell/consult_command.h"

#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "support/scratch_directory.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <streambuf>

namespace voq {
namespace {

namespace fs = std::filesystem;

// Most tests rest on these sums. A yes to fever gives flu 0.8 and a no gives -0.8, because that
// rule is marked "r". The two rules marked "n" add 0 when their premise fails: a no to aches
// leaves flu alone, and temp 39 leaves cold at 0. The questions come in the order fever, aches,
// chills, temp, so a change to the rules or their order changes many expected texts below.
constexpr std::string_view flu_rules =
    "hypothesis_node(\"flu\")\r\n"
    "hypothesis_node(\"cold\")\r\n"
    "voq(\"s\",\"r\",\"flu\",\"pos\",\"fever\",\"dummy\",\"dummy\",0.8)\r\n"
    "voq(\"a\",\"n\",\"flu\",\"pos\",\"aches\",\"pos\",\"chills\",0.6)\r\n"
    "voq(\"f\",\"n\",\"cold\",\"pos\",\"temp < 38\",\"dummy\",\"dummy\",0.5)\r\n"
    "terminal_node(\"fever\")\r\n"
    "terminal_node(\"aches\")\r\n"
    "terminal_node(\"chills\")\r\n";

// An empty path stands for an option not given.
ConsultOptions options(std::string rules, std::string answers = {}, std::string record = {},
                       std::string expect = {}, bool json = false) {
  // The fields are filled by position, so this order must match the declaration of ConsultOptions.
  // Four of them are strings, and two swapped ones would still compile.
  return {std::move(rules), std::move(answers), std::move(record), std::move(expect), json};
}

// A folder of its own with the files of one case, and the command run there.
struct ConsultCommandTest : ::testing::Test {
  // Must stay declared before folder, which is initialised from its path; members are built in the
  // order they are declared.
  ScratchDirectory scratch{"consult"};
  fs::path folder = scratch.path();
  std::ostringstream out, messages;

  // Writes one file into the folder of the case and returns its full path, in the form the options
  // and the expected messages need.
  std::string file(const std::string& name, std::string_view text) {
    make_file(folder / name, std::string(text));
    return (folder / name).string();
  }
  std::string contents(const std::string& name) { return file_bytes(folder / name); }
  // With nothing typed, the first question that the answers file leaves open meets the end of the
  // input, and the command returns consult_unanswered instead of waiting.
  int consult(const ConsultOptions& options, std::string_view typed = "") {
    std::istringstream in{std::string(typed)};
    return consult_command(options, in, out, messages);
  }
};

// How 0.86 comes about: fever gives 1 × 0.8 = 0.8. Aches 0.5 and chills 1 count as the lesser,
// 0.5, and give 0.5 × 0.6 = 0.3. The second is added to what the first leaves open: 0.8 + 0.3 × (1
// - 0.8) = 0.86. For cold, 37 < 38 holds and gives 0.5.
TEST_F(ConsultCommandTest, PrintsOneLinePerResultFromTheAnswersFile) {
  const auto rules = file("flu.rul", flu_rules);
  const auto answers = file("flu.answers", "fever\ty\naches\t0.5\nchills\ty\n$temp\t37\n");
  EXPECT_EQ(consult(options(rules, answers)), consult_succeeded) << messages.str();
  EXPECT_EQ(out.str(), "flu\t0.86\ncold\t0.5\n");
  EXPECT_EQ(messages.str(), "");
}

// Many more results than one part of the output holds, some with a
// character beyond ASCII, come out whole and in table order.
TEST_F(ConsultCommandTest, PrintsTheResultsOfALargeRuleSetInOrder) {
  constexpr int hypotheses = 30000;
  std::string rules, answers, expected;
  for (int at = 0; at < hypotheses; ++at) {
    // Each thousandth name, 30 in all, carries the code page 437 byte for é in the rule file and
    // must be printed in UTF-8. So 1000 is expected as "été 1000" with 0.5, and 1001 as "h1001"
    // with -0.5.
    const std::string name = (at % 1000 == 0 ? "\x82t\x82 " : "h") + std::to_string(at);
    const std::string shown = (at % 1000 == 0 ? "\u00e9t\u00e9 " : "h") + std::to_string(at);
    rules += "hypothesis_node(\"" + name + "\")\r\n";
    // The "r" rule lets a no through as -0.5, so neighbouring results differ in sign and a lost or
    // swapped line shows up.
    rules += "voq(\"s\",\"r\",\"" + name + "\",\"pos\",\"t" + std::to_string(at) +
             "\",\"dummy\",\"dummy\",0.5)\r\n";
    rules += "terminal_node(\"t" + std::to_string(at) + "\")\r\n";
    answers += "t" + std::to_string(at) + (at % 2 == 0 ? "\ty\n" : "\tn\n");
    expected += shown + (at % 2 == 0 ? "\t0.5\n" : "\t-0.5\n");
  }
  EXPECT_EQ(consult(options(file("large.rul", rules), file("large.answers", answers))),
            consult_succeeded)
      << messages.str();
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(messages.str(), "");
}

TEST_F(ConsultCommandTest, AsksWhatTheFileLeavesOpenAndRecordsEveryAnswer) {
  const auto rules = file("flu.rul", flu_rules);
  const auto answers = file("part.answers", "fever\ty\n$temp\t39\n");
  const std::string record = (folder / "all.answers").string();
  // The file answers fever, so the typed lines go to aches and chills. "yes" is no valid answer
  // and aches is asked again; "n" settles it and "0.3" goes to chills.
  EXPECT_EQ(consult(options(rules, answers, record), "yes\nn\n0.3\n"), consult_succeeded);
  EXPECT_EQ(out.str(), "flu\t0.8\ncold\t0\n");
  EXPECT_NE(messages.str().find("For this condition:\n\n    aches\n"), std::string::npos);
  // The refused "yes" is recorded too, ahead of the "n" that replaced it. A replay takes one
  // answer for each asking, so it goes through the same refusal and still has the next answer
  // ready.
  EXPECT_EQ(contents("all.answers"), "fever\ty\naches\tyes\naches\tn\nchills\t0.3\n$temp\t39\n");

  // The record replays the consultation without a question.
  const std::string first = out.str();
  out.str({});
  messages.str({});
  // Nothing is typed here, so an answer missing from the record would change the status.
  EXPECT_EQ(consult(options(rules, record)), consult_succeeded);
  EXPECT_EQ(out.str(), first);
  EXPECT_EQ(messages.str(), "");
}

// A text in rule-file notation.
std::string rule_text(std::string_view text) {
  std::string out = "\"";
  for (char character : text) {
    // A quote or backslash gets a backslash before it, and a line break becomes the two characters
    // \n, because a rule has to stay on one line. A tab goes through as it is.
    if (character == '"' || character == '\\') out += '\\';
    out += character == '\n' ? std::string("\\n") : std::string(1, character);
  }
  return out + "\"";
}

// A small random rule set whose conditions have the texts that the answers
// format must take care with, and whose formulas share variables.
std::string random_rule_set(std::mt19937& random) {
  // "$x" and "$y" are conditions that look like the variables x and y of the formulas, and "x" is
  // a condition with a variable's bare name. The record has to keep these apart, as it must the
  // empty text and the one beginning with #.
  const std::vector<std::string> conditions = {
      "fever", "# legs", "", "$x", "$y", "tab\there", "back\\slash", "line\nbreak", "x"};
  const std::vector<std::string> formulas = {"x > 0.5", "x * y <= 2", "y - x >= -1", "z / x > 1"};
  const std::vector<std::string> certainties = {"0.3", "0.8", "-0.5", "1"};
  auto pick = [&random](const std::vector<std::string>& from) {
    // A seed gives the same case on each run of one build, but the standard leaves the algorithm
    // of uniform_int_distribution open, so another standard library may draw other rules from that
    // seed.
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  auto polarity = [&random] { return random() % 3 == 0 ? "\"neg\"" : "\"pos\""; };
  std::string text;
  const int hypotheses = 1 + static_cast<int>(random() % 3);
  for (int index = 0; index < hypotheses; ++index)
    text += "hypothesis_node(" + rule_text("h" + std::to_string(index)) + ")\r\n";
  // Between 3 and 9 rules for 1 to 3 hypotheses. Conclusions are drawn at random, so a hypothesis
  // may end up with no rule at all.
  for (int index = 0; index < hypotheses * 3; ++index) {
    const std::string conclusion = rule_text("h" + std::to_string(random() % hypotheses));
    const char kind = "saof"[random() % 4];
    const std::string first = kind == 'f' ? pick(formulas) : pick(conditions);
    // Kinds a and o take two conditions, s and f only one premise. The word "dummy" fills the
    // second place and below also selects a "dummy" polarity; it must therefore not become one of
    // the condition texts.
    const std::string second = kind == 'a' || kind == 'o' ? pick(conditions) : "dummy";
    text += std::string("voq(\"") + kind + "\",\"n\"," + conclusion + "," + polarity() + "," +
            rule_text(first) + "," + (second == "dummy" ? "\"dummy\"" : polarity()) + "," +
            rule_text(second) + "," + pick(certainties) + ")\r\n";
  }
  for (const std::string& condition : conditions)
    text += "terminal_node(" + rule_text(condition) + ")\r\n";
  return text;
}

// What a user may type at any question, accepted or refused.
std::string random_typing(std::mt19937& random) {
  // Among these are a lone Esc, a blank line, a number too large for a double (1e999), a number of
  // 200 digits that still fits one, a byte that is not valid UTF-8 by itself, and a line with
  // extra carriage returns.
  const std::vector<std::string> lines = {"y",       "n",    "Y",    "w",     "0.5",
                                          " -0.25 ", "abc",  "\x1b", "1e999", "",
                                          "2",       "c",    "5",    "1e3",   std::string(200, '7'),
                                          "\xe9",    "y\r\r"};
  std::string typed;
  for (int count = 0; count < 120; ++count) typed += lines[random() % lines.size()] + "\n";
  return typed;
}

TEST_F(ConsultCommandTest, EveryRecordReplaysItsConsultation) {
  const std::string record = (folder / "record.answers").string();
  // Rules and typing are drawn from the same generator, rules first, so the seed named in a
  // failure is enough to build the whole case again.
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 random(seed);
    const auto rules = file("random.rul", random_rule_set(random));
    out.str({});
    // JSON is asked for because the document holds the answers and the trace besides the results,
    // so the comparison below covers how the results were reached as well.
    const int status = consult(options(rules, {}, record, {}, true), random_typing(random));
    if (status == consult_unanswered) continue;  // an unfinished consultation has no replay
    const std::string first = out.str();
    out.str({});
    // The replay must end with the same status, not necessarily with success. It has no typed
    // input to fall back on, so the record has to supply each answer by itself.
    EXPECT_EQ(consult(options(rules, record, {}, {}, true)), status) << "seed " << seed;
    EXPECT_EQ(out.str(), first) << "seed " << seed << "\n" << contents("record.answers");
  }
}

TEST_F(ConsultCommandTest, EndsWithTheStatusThatNamesWhatWentWrong) {
  const auto rules = file("flu.rul", flu_rules);
  const auto cycle = file("cycle.rul",
                          "hypothesis_node(\"a\")\r\n"
                          "voq(\"s\",\"r\",\"a\",\"pos\",\"b\",\"dummy\",\"dummy\",1)\r\n"
                          "voq(\"s\",\"r\",\"b\",\"pos\",\"a\",\"dummy\",\"dummy\",1)\r\n");
  // Two lines are malformed, the second and the third; the message must name the first of them,
  // where loading stops.
  const auto broken = file("broken.rul", "hypothesis_node(\"a\")\r\nvoq(\"s\", \"r\")\r\nx\r\n");
  const auto refused = file("refused.answers", "# header\nfever\tyes\n");
  // The euro sign has no place in code page 437 and arrives as "?", so the message quotes the
  // answer as the question saw it: "0.5 ?".
  const auto euro = file("euro.answers", "fever\t0.5 \xE2\x82\xAC\n");
  const auto partial = file("partial.answers", "fever\ty\n");
  const auto bad = file("bad.answers", "fever y\n");
  // Answers every question, so in the case that uses it only the record can go wrong.
  const auto full = file("full.answers", "fever\ty\naches\tn\nchills\tn\n$temp\t37\n");
  // Where the fault lies decides the status. Files that cannot be read or written, clashing
  // options and malformed answers are usage errors. A malformed or circular rule set and a refused
  // answer are failures of the consultation.
  const struct {
    std::string_view name;
    ConsultOptions options;
    int status;
    std::string message;
  } cases[] = {
      {"missing rules", options((folder / "none.rul").string()), consult_usage_error,
       "voq: cannot read " + (folder / "none.rul").string() + ": No such file or directory\n"},
      {"rules that are a folder", options(folder.string()), consult_usage_error,
       "voq: cannot read " + folder.string() + ": Is a directory\n"},
      {"missing answers", options(rules, (folder / "none").string()), consult_usage_error,
       "voq: cannot read " + (folder / "none").string() + ": No such file or directory\n"},
      {"missing expected results", options(rules, {}, {}, (folder / "none").string()),
       consult_usage_error,
       "voq: cannot read " + (folder / "none").string() + ": No such file or directory\n"},
      {"a record in no folder", options(rules, full, (folder / "no/x").string()),
       consult_usage_error,
       "voq: cannot write " + (folder / "no/x").string() + ": No such file or directory\n"},
      {"two readers of standard input", options(rules, "-", {}, "-"), consult_usage_error,
       "voq: --answers and --expect cannot both read standard input\n"},
      {"malformed answers", options(rules, bad), consult_usage_error,
       "voq: " + bad + ", line 1: expected TEXT<TAB>ANSWER\n"},
      {"malformed rule file", options(broken), consult_failed,
       "voq: Load stopped at line 2 of " + broken + ": the lines from there on were not loaded.\n"},
      {"refused answer", options(rules, refused), consult_failed,
       "voq: " + refused +
           ", line 2: the answer yes was refused by the question about "
           "fever\n"},
      {"an answer with a character the code page lacks", options(rules, euro), consult_failed,
       "voq: " + euro + ", line 1: the answer 0.5 ? was refused by the question about fever\n"},
      {"cycle", options(cycle), consult_failed,
       "voq: The rule set is circular: a needs b needs a.\n"},
  };
  for (const auto& c : cases) {
    messages.str({});
    EXPECT_EQ(consult(c.options), c.status) << c.name;
    EXPECT_EQ(messages.str(), c.message) << c.name;
  }
  messages.str({});
  // Only the end of the messages is compared here, because the text of the question about aches
  // was written to the same stream before the input ran out.
  EXPECT_EQ(consult(options(rules, partial)), consult_unanswered);
  EXPECT_TRUE(messages.str().ends_with("voq: no answer for the question about aches\n"))
      << messages.str();
}

TEST_F(ConsultCommandTest, InputsThatCannotBeReadEndWithTheReasonNeverAnAbort) {
  const auto rules = file("flu.rul", flu_rules);
  // The targets are relative, so they are looked up in the folder of the link itself and the two
  // links lead to each other without end.
  fs::create_symlink("loop_b.rul", folder / "loop_a.rul");
  fs::create_symlink("loop_a.rul", folder / "loop_b.rul");
  fs::create_directory(folder / "folder.rul");
  const std::string loop = (folder / "loop_a.rul").string();
  // With its extension the name has 304 characters, above the 255 that common Linux file systems
  // allow for one name.
  const std::string too_long = (folder / (std::string(300, 'n') + ".rul")).string();
  // /dev/zero never comes to an end and its size tells nothing beforehand, so the limit has to
  // take effect while reading. Answers and expected results stop at 64 MB, while a rule file may
  // have 1024 MB.
  const struct {
    std::string_view name;
    ConsultOptions options;
    std::string message;
  } cases[] = {
      {"symlink loop", options(loop),
       "cannot read " + loop + ": Too many levels of symbolic links"},
      {"name too long", options(too_long), "cannot read " + too_long + ": File name too long"},
      {"folder", options((folder / "folder.rul").string()),
       "cannot read " + (folder / "folder.rul").string() + ": Is a directory"},
      {"endless answers", options(rules, "/dev/zero"),
       "cannot read /dev/zero: too large (more than 64 MB)"},
      {"endless expected results", options(rules, {}, {}, "/dev/zero"),
       "cannot read /dev/zero: too large (more than 64 MB)"},
      {"answers in a folder", options(rules, folder.string()),
       "cannot read " + folder.string() + ": Is a directory"},
  };
  for (const auto& c : cases) {
    messages.str({});
    EXPECT_EQ(consult(c.options), consult_usage_error) << c.name;
    EXPECT_EQ(messages.str(), "voq: " + c.message + "\n") << c.name;
  }
}

TEST_F(ConsultCommandTest, AHugeRuleFileIsRefusedBeforeItIsRead) {
  const auto rules = file("sparse.rul", "");
  // 20 GiB, well above the limit. The shift is done in uintmax_t because 20 << 30 does not fit an
  // int.
  fs::resize_file(rules, std::uintmax_t{20} << 30);  // sparse: no space taken
  EXPECT_EQ(consult(options(rules)), consult_usage_error);
  EXPECT_EQ(messages.str(), "voq: cannot read " + rules + ": too large (more than 1024 MB)\n");
}

// A stream that runs out of memory as soon as it is read.
struct ExhaustedBuffer : std::streambuf {
  // The buffer never sets up a get area, so the first read already ends up here.
  int_type underflow() override { throw std::bad_alloc(); }
};

TEST_F(ConsultCommandTest, OutputThatCannotBeWrittenOrMemoryRunningOutFailsWithAMessage) {
  const auto rules = file("flu.rul", flu_rules);
  const auto answers = file("flu.answers", "fever\ty\naches\tn\nchills\tn\n$temp\t37\n");
  std::ostream full(nullptr);  // every write fails
  std::istringstream nothing;
  EXPECT_EQ(consult_command(options(rules, answers), nothing, full, messages), consult_failed);
  EXPECT_EQ(messages.str(), "voq: cannot write the results to standard output\n");

  messages.str({});
  ExhaustedBuffer exhausted;
  std::istream typed(&exhausted);
  // Input functions of a stream catch what its buffer throws and only set badbit. With badbit in
  // the exception mask they throw it on; without this line the failed allocation would look like
  // input that ended.
  typed.exceptions(std::ios::badbit);  // the allocation failure reaches the command
  EXPECT_EQ(consult_command(options(rules), typed, out, messages), consult_failed);
  EXPECT_TRUE(messages.str().ends_with("voq: not enough memory\n")) << messages.str();
}

TEST_F(ConsultCommandTest, ARecordThatCannotBeWrittenKeepsTheOldOne) {
  const auto rules = file("flu.rul", flu_rules);
  const auto answers = file("flu.answers", "fever\ty\naches\tn\nchills\tn\n$temp\t37\n");
  const auto record = file("old.answers", "kept\ty\n");
  // Read-only for the owner as well, so the old record must be reported as not writable and keep
  // its contents.
  fs::permissions(record, static_cast<fs::perms>(0444));
  EXPECT_EQ(consult(options(rules, answers, record)), consult_usage_error);
  EXPECT_EQ(messages.str(), "voq: cannot write " + record + ": Permission denied\n");
  EXPECT_EQ(contents("old.answers"), "kept\ty\n");
  messages.str({});
  // /dev/full can be opened, but writing to it fails for lack of space. This covers an error that
  // shows up only once the record is being written, where the case above fails on permission.
  EXPECT_EQ(consult(options(rules, answers, "/dev/full")), consult_usage_error);
  EXPECT_EQ(messages.str(), "voq: cannot write /dev/full: No space left on device\n");
}

TEST_F(ConsultCommandTest, ComparesWithTheExpectedResults) {
  const auto rules = file("flu.rul", flu_rules);
  const auto answers = file("flu.answers", "fever\ty\naches\tn\nchills\tn\n$temp\t37\n");
  // Certainties are compared as numbers, not as text: 0.80 equals 0.8, and a difference of 1e-12
  // in cold is let pass.
  const auto same = file("same.expect", "flu\t0.80\ncold\t0.500000000001\n");
  const auto drift = file("drift.expect", "flu\t0.7\nmeasles\t1\n");
  EXPECT_EQ(consult(options(rules, answers, {}, same)), consult_succeeded);
  // With expected results given, only differences are printed, so agreement leaves the output
  // empty.
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(consult(options(rules, answers, {}, drift)), consult_differs);
  // One line of each sort: flu is in both with another value, measles is expected but not
  // concluded, and cold is concluded but not expected.
  EXPECT_EQ(out.str(),
            "differs: flu expected 0.7, got 0.8\nmissing: measles\t1\nextra: cold\t0.5\n");
}

// "-" is standard input for a file to read and standard output for the record.
TEST_F(ConsultCommandTest, ADashIsStandardInputOrOutput) {
  const auto rules = file("flu.rul", flu_rules);
  EXPECT_EQ(consult(options(rules, "-", "-"), "fever\ty\naches\tn\nchills\tn\n$temp\t37\n"),
            consult_succeeded)
      << messages.str();
  // The record and the results share standard output here, and the record comes first as a whole.
  EXPECT_EQ(out.str(), "fever\ty\naches\tn\nchills\tn\n$temp\t37\nflu\t0.8\ncold\t0.5\n");
  out.str({});
  const auto answers = file("flu.answers", "fever\ty\naches\tn\nchills\tn\n$temp\t37\n");
  EXPECT_EQ(consult(options(rules, answers, {}, "-"), "flu\t0.8\ncold\t0.4\n"), consult_differs);
  EXPECT_EQ(out.str(), "differs: cold expected 0.4, got 0.5\n");
}

// An answer whose text matches no question is most likely mistyped.
TEST_F(ConsultCommandTest, WarnsOfAnswersForQuestionsNeverAsked) {
  const auto rules = file("flu.rul", flu_rules);
  // Fever differs from the question only by its capital, $tmp from $temp by one letter. Neither
  // matches, yet the consultation has all it needs and succeeds; the warnings go to messages, not
  // among the results.
  const auto answers =
      file("flu.answers", "fever\ty\nFever\tn\naches\tn\nchills\tn\n$temp\t37\n$tmp\t1\n");
  EXPECT_EQ(consult(options(rules, answers)), consult_succeeded);
  EXPECT_EQ(messages.str(),
            "voq: warning: " + answers + ", line 2: no question asked about Fever\n" +
                "voq: warning: " + answers + ", line 6: no question asked about $tmp\n");
}

TEST_F(ConsultCommandTest, TheJsonDocumentHoldsResultsAnswersAndTrace) {
  const auto rules = file("flu.rul", flu_rules);
  const auto answers = file("flu.answers", "fever\ty\naches\tn\nchills\tn\n$temp\t37\n");
  ASSERT_EQ(consult(options(rules, answers, {}, {}, true)), consult_succeeded);
  const auto document = nlohmann::json::parse(out.str());
  EXPECT_EQ(document["results"][0]["hypothesis"], "flu");
  EXPECT_EQ(document["results"][0]["certainty"], 0.8);
  EXPECT_EQ(document["answers"].size(), 4u);
  EXPECT_EQ(document["answers"][3]["text"], "$temp");
  ASSERT_EQ(document["infer_summary"].size(), 3u);
  // The rule on aches and chills stays in the trace although its premise failed and it added 0.
  EXPECT_EQ(document["infer_summary"][1]["rule"]["kind"], "a");
  EXPECT_EQ(document["infer_summary"][1]["certainty"], 0.0);
  EXPECT_EQ(document["infer_summary"][2]["rule"]["premise1"], "temp < 38");
  // The key appears only when there are expected results to compare with, as in the second run
  // below.
  EXPECT_FALSE(document.contains("differences"));

  // Certainties as the shell shows them; the differences inside the document.
  out.str({});
  const auto half = file("half.answers", "fever\ty\naches\t0.5\nchills\ty\n$temp\t37\n");
  const auto expect = file("flu.expect", "flu\t0.86\ncold\t0.4\n");
  ASSERT_EQ(consult(options(rules, half, {}, expect, true)), consult_differs);
  // Searched in the raw text so that the digits themselves are fixed: 0.8 + 0.3 × 0.2 computed in
  // doubles need not come out as exactly 0.86.
  EXPECT_NE(out.str().find("\"certainty\": 0.86\n"), std::string::npos) << out.str();
  const auto compared = nlohmann::json::parse(out.str());
  EXPECT_EQ(compared["differences"],
            nlohmann::json::array({"differs: cold expected 0.4, got 0.5"}));
  EXPECT_EQ(messages.str(), "");
}

// The shell session consult_save_after_run answered fever 0.5 and weight 120,
// then saved; a batch run with the same answers must leave the same tables.
TEST_F(ConsultCommandTest, AgreesWithTheTablesTheShellSavedAfterItsRun) {
  const std::string session = std::string(VOQ_SOURCE_DIR) + "/tests/e2e/consult_save_after_run";
  const auto answers = file("flu.answers", "fever\t0.5\n$weight\t120\n");
  ASSERT_EQ(consult(options(session + "/flu.rul", answers, {}, {}, true)), consult_succeeded)
      << messages.str();
  const auto document = nlohmann::json::parse(out.str());
  KnowledgeBase saved;
  ASSERT_TRUE(load_tables(saved, session + "/saved/after.rul").loaded());

  // Both lists are built in the same order, conclusions first and then rule uses, each in the
  // order of its table. The numbers go through number_text on both sides, so they are compared as
  // the shell shows them.
  std::vector<std::string> shell, batch;
  for (const Danswer& answer : saved.danswer.each())
    shell.push_back(answer.hypothesis + " " + number_text(answer.certainty));
  for (const InferSummary& use : saved.infer_summary.each())
    shell.push_back(use.rule->kind + " " + use.rule->conclusion + " " + use.rule->premise1 + " " +
                    number_text(use.certainty));
  for (const auto& result : document["results"])
    batch.push_back(result["hypothesis"].get<std::string>() + " " +
                    number_text(result["certainty"].get<double>()));
  for (const auto& use : document["infer_summary"])
    batch.push_back(use["rule"]["kind"].get<std::string>() + " " +
                    use["rule"]["conclusion"].get<std::string>() + " " +
                    use["rule"]["premise1"].get<std::string>() + " " +
                    number_text(use["certainty"].get<double>()));
  EXPECT_EQ(batch, shell);
  // Guards against two empty lists, which would also be equal.
  EXPECT_EQ(shell.size(), 4u);
}

// Twins of one rule set, in UTF-8 and in code page 437, answered from one
// UTF-8 answers file: the same questions match, the same results come out.
TEST_F(ConsultCommandTest, AUtf8RuleFileConsultsLikeItsCodePage437Twin) {
  const fs::path fixtures = fs::path(VOQ_SOURCE_DIR) / "tests" / "kb" / "fixtures";
  // The answers are UTF-8 for both twins, so the questions of the code page 437 file match only if
  // both sides are brought to one encoding first.
  const auto answers =
      file("accents.answers", "le voyant est \xC3\xA9teint\ty\nil fait tr\xC3\xA8s froid\tn\n");
  for (const char* twin : {"accents_utf8.rul", "accents_cp437.rul"}) {
    out.str({});
    EXPECT_EQ(consult(options((fixtures / twin).string(), answers)), consult_succeeded)
        << twin << ": " << messages.str();
    // One expected text serves both runs: the output is UTF-8 whichever encoding the rule file
    // had.
    EXPECT_EQ(out.str(), "M\xC3\xBCller a raison\t0.48\n") << twin;
  }
}

// The four cases are a pass, a failure and two that lack files. They are reported in order of
// name, not in the order written here. In drift the no to fever turns flu to -0.8, while cold
// agrees and is not mentioned.
TEST_F(ConsultCommandTest, TestRunsEveryCaseOfAFolder) {
  file("flu.rul", flu_rules);
  file("flu.answers", "fever\ty\naches\tn\nchills\tn\n$temp\t37\n");
  file("flu.expect", "flu\t0.8\ncold\t0.5\n");
  file("drift.rul", flu_rules);
  file("drift.answers", "fever\tn\naches\tn\nchills\tn\n$temp\t37\n");
  file("drift.expect", "flu\t0.8\ncold\t0.5\n");
  file("alone.rul", flu_rules);
  file("half.rul", flu_rules);
  file("half.answers", "fever\ty\n");
  EXPECT_EQ(test_command(folder.string(), out, messages), consult_failed);
  EXPECT_EQ(out.str(),
            "skip alone: no alone.answers and no alone.expect\n"
            "FAIL drift\n  differs: flu expected 0.8, got -0.8\nok flu\n"
            "skip half: no half.expect\n"
            "1 passed, 1 failed, 2 skipped\n");
  EXPECT_EQ(messages.str(), "");
  EXPECT_EQ(test_command((folder / "none").string(), out, messages), consult_usage_error);
  EXPECT_EQ(messages.str(),
            "voq: cannot read " + (folder / "none").string() + ": No such file or directory\n");
}

TEST_F(ConsultCommandTest, TestOfAFolderWithoutACaseIsAUsageError) {
  file("alone.rul", flu_rules);
  // A folder in which nothing could be run must not pass for a success, so skipped cases alone end
  // in a usage error.
  EXPECT_EQ(test_command(folder.string(), out, messages), consult_usage_error);
  EXPECT_EQ(out.str(), "skip alone: no alone.answers and no alone.expect\n");
  EXPECT_EQ(messages.str(), "voq: no test case in " + folder.string() +
                                " (a case is NAME.rul with NAME.answers and NAME.expect)\n");
}

TEST_F(ConsultCommandTest, TestGoesOnAfterACaseThatCannotBeRead) {
  file("flu.rul", flu_rules);
  file("flu.answers", "fever\ty\naches\tn\nchills\tn\n$temp\t37\n");
  file("flu.expect", "flu\t0.8\ncold\t0.5\n");
  // A link to itself: the folder lists it as a case, but opening it fails. The empty answers and
  // expected results exist so that the case is run and not skipped.
  fs::create_symlink("loop.rul", folder / "loop.rul");
  file("loop.answers", "");
  file("loop.expect", "");
  EXPECT_EQ(test_command(folder.string(), out, messages), consult_failed);
  // The error of a single case is printed under its FAIL line in out, and the summary still counts
  // flu as passed. Skipped cases are left out of the summary when there are none.
  EXPECT_EQ(out.str(), "ok flu\nFAIL loop\n  voq: cannot read " + (folder / "loop.rul").string() +
                           ": Too many levels of symbolic links\n1 passed, 1 failed\n");
  messages.str({});
  // The same link given as the folder itself stops the whole command, so here the error goes to
  // messages and the status is a usage error.
  EXPECT_EQ(test_command((folder / "loop.rul").string(), out, messages), consult_usage_error);
  EXPECT_EQ(messages.str(), "voq: cannot read " + (folder / "loop.rul").string() +
                                ": Too many levels of symbolic links\n");
}

}  // namespace
}  // namespace voq
