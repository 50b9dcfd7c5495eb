// Key scripts and snapshots: the notation, its errors, and playback.
#include "terminal/key_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "screen/console.h"
#include "terminal/snapshot_display.h"

namespace voq {
namespace {

// A text that does not parse counts as a test failure and gives an empty script, so the caller's
// comparison still runs and std::get cannot throw.
KeyScript parsed(std::string_view text) {
  auto result = parse_key_script(text);
  EXPECT_TRUE(std::holds_alternative<KeyScript>(result)) << text;
  if (auto* script = std::get_if<KeyScript>(&result)) return *script;
  return {};
}

// The key with this scan code, as a step.
ScriptStep extended(int scan) {
  return {keys::extended_key(scan)};
}

// A line end is one step of code 13, whether written "\r\n" or "\n". "<" is plain text unless a
// name closed by ">" follows it, so "<3>" and "< a>" are read character by character, while "<lt>"
// spells a "<" that would otherwise open a name, as in "<lt>Up>".
TEST(KeyScript, ReadsCharactersNamedKeysAndLineEnds) {
  const ScriptStep snap{0, true};
  const struct {
    std::string_view text;
    KeyScript steps;
  } cases[] = {
      {"ab", {{'a'}, {'b'}}},
      {"y\r\nn\n", {{'y'}, {13}, {'n'}, {13}}},
      {"<Up><Down><F10><Enter>", {extended(72), extended(80), extended(68), {13}}},
      {"<Esc><Tab><BTab><BS><CtrlC>", {{27}, {9}, extended(15), {8}, {3}}},
      {"<Del><Ins><Home><End><PgUp><PgDn>",
       {extended(83), extended(82), extended(71), extended(79), extended(73), extended(81)}},
      {"<Left><Right><F1><F9>", {extended(75), extended(77), extended(59), extended(67)}},
      {"<lt>Up>", {{'<'}, {'U'}, {'p'}, {'>'}}},
      {"<x <3> < a>",
       {{'<'}, {'x'}, {' '}, {'<'}, {'3'}, {'>'}, {' '}, {'<'}, {' '}, {'a'}, {'>'}}},
      {"a<Snap>b", {{'a'}, snap, {'b'}}},
      {"\xC3\xA9\xE2\x94\x80", {{130}, {196}}},  // é and a box line
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.steps) << c.text;
}

TEST(KeyScript, AnUnknownKeyNameOrACharacterThatCodePage437LacksIsAnErrorNamingItsLine) {
  const struct {
    std::string_view text;
    int line;
  } cases[] = {{"abc\n\xE2\x82\xAC", 2},
               {"\n\n<Up>\xE4\xB8\xAD\n", 3},
               {"x\xFFy", 1},
               {"a\n<Bogus>", 2},
               {"<up>", 1},
               {"\n\n\n<F11>x", 4}};
  for (const auto& c : cases) {
    auto result = parse_key_script(c.text);
    // It must be an ASSERT: std::get on the next line throws if the parse gave a script.
    ASSERT_TRUE(std::holds_alternative<KeyScriptError>(result)) << c.text;
    EXPECT_EQ(std::get<KeyScriptError>(result).line, c.line) << c.text;
  }
  EXPECT_NE(std::get<KeyScriptError>(parse_key_script("\xE2\x82\xAC")).message.find("U+20AC"),
            std::string::npos);
  EXPECT_EQ(std::get<KeyScriptError>(parse_key_script("<Bogus>")).message,
            "unknown key name <Bogus>");
}

TEST(ScriptKeySource, PlaysKeysAndWritesSnapshotsWhereTheScriptSaysSo) {
  std::ostringstream out;
  SnapshotDisplay display(out, false);
  ScriptKeySource keys(parsed("a<Snap><Up><Snap>"), display);
  ScreenImage image{};
  image[0][0].character = 'X';
  display.show(image, 0, 0);
  EXPECT_EQ(keys.read_char(), 'a');
  // The snapshot step waits for the next read, so the image shown in between is the one it
  // captures.
  EXPECT_EQ(out.str(), "");
  image[1][2].character = 196;
  display.show(image, 0, 0);
  // Up takes two reads, 0 and then its scan code 72; the first also writes the pending snapshot.
  EXPECT_EQ(keys.read_char(), 0);
  EXPECT_EQ(keys.read_char(), 72);
  // Two rows have content, and the other 23 of the 25 are written as bare line feeds.
  EXPECT_EQ(out.str(), "=== snap 1\nX\n  \xE2\x94\x80\n" + std::string(23, '\n'));
  // The last step is a snapshot with no key after it: this read writes it, then throws.
  EXPECT_THROW(keys.read_char(), EndOfInput);
  EXPECT_TRUE(out.str().ends_with("=== snap 2\nX\n  \xE2\x94\x80\n" + std::string(23, '\n')));
}

TEST(SnapshotDisplay, WritesAttributesAndTheFinalScreen) {
  std::ostringstream out;
  SnapshotDisplay display(out, true);
  ScreenImage image{};
  image[0][0].attribute = 112;
  image[0][1].attribute = 15;
  display.show(image, 0, 0);
  display.write_final();
  const std::string text = out.str();
  EXPECT_TRUE(
      text.starts_with("=== final\n" + std::string(25, '\n') + "#?" + std::string(78, '.') + "\n"));
  // "=== final" and its line feed are 10 bytes, the 25 blank rows one byte each, and the 25
  // attribute rows 80 characters and a line feed each, 2060 in all.
  EXPECT_EQ(text.size(), 10 + 25 + 25 * 81);
}

}  // namespace
}  // namespace voq
