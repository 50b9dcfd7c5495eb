// Reading key scripts and playing them back as key presses.
#include "runtime/key_script.h"

#include <optional>
#include <utility>

#include "runtime/console.h"
#include "runtime/cp437.h"
#include "runtime/snapshot_display.h"

namespace voq {
namespace {

// Turns a UTF-8 key script into a list of steps and then hands those steps out as key codes, one
// per call. The parser tries a bracketed key name first, then a misspelt name, then a single
// character, so the order of these tests decides what a "<" means. Playback keeps a position in
// the list and, between two calls, the scan code still owed for an extended key. Snapshot steps
// give no key: they are carried out on the way to the next one.
constexpr std::pair<std::string_view, ScriptStep> named_keys[] = {
    {"Enter", {key_code::enter}},
    {"Esc", {key_code::escape}},
    {"Tab", {key_code::tab}},
    {"BTab", {0, scan_code::shift_tab}},
    {"BS", {key_code::backspace}},
    {"Del", {0, scan_code::delete_}},
    {"Ins", {0, scan_code::insert}},
    {"Home", {0, scan_code::home}},
    {"End", {0, scan_code::end}},
    {"PgUp", {0, scan_code::page_up}},
    {"PgDn", {0, scan_code::page_down}},
    {"Up", {0, scan_code::up}},
    {"Down", {0, scan_code::down}},
    {"Left", {0, scan_code::left}},
    {"Right", {0, scan_code::right}},
    {"F1", {0, scan_code::f1}},
    {"F2", {0, scan_code::f1 + 1}},
    {"F3", {0, scan_code::f1 + 2}},
    {"F4", {0, scan_code::f1 + 3}},
    {"F5", {0, scan_code::f1 + 4}},
    {"F6", {0, scan_code::f1 + 5}},
    {"F7", {0, scan_code::f1 + 6}},
    {"F8", {0, scan_code::f1 + 7}},
    {"F9", {0, scan_code::f1 + 8}},
    {"F10", {0, scan_code::f10}},
    {"CtrlC", {key_code::ctrl_c}},
    {"lt", {'<'}},
    {"Snap", {0, 0, true}}};

// A "<" that opens no known name is the character itself, so this can fail.
std::optional<ScriptStep> take_named_key(std::string_view& script) {
  if (!script.starts_with('<')) return std::nullopt;
  for (const auto& [name, step] : named_keys) {
    const std::string_view rest = script.substr(1);
    // The ">" must follow the name directly, which keeps "F1" from matching the start of "<F10>".
    // Case counts, so "<esc>" matches nothing here.
    if (!rest.starts_with(name) || !rest.substr(name.size()).starts_with('>')) continue;
    // The 2 is for the two brackets: "<Esc>" takes 3 + 2 = 5 bytes off the script.
    script.remove_prefix(name.size() + 2);
    return step;
  }
  return std::nullopt;
}

bool is_ascii_letter_or_digit(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
         (character >= '0' && character <= '9');
}

// What looks like a key name but is none: "<", a letter, letters or digits,
// ">". Such a name is a typing error, not the characters of a line.
std::optional<std::string_view> unknown_key_name(std::string_view script) {
  // A digit right after "<" makes it plain text, so "<5>" is typed as three keys while "<Foo>" is
  // an error.
  if (script.size() < 3 || script[0] != '<' || !is_ascii_letter_or_digit(script[1]) ||
      (script[1] >= '0' && script[1] <= '9'))
    return std::nullopt;
  std::size_t end = 1;
  while (end < script.size() && is_ascii_letter_or_digit(script[end])) ++end;
  if (end == script.size() || script[end] != '>') return std::nullopt;
  return script.substr(0, end + 1);
}

}  // namespace

std::variant<KeyScript, KeyScriptError> parse_key_script(std::string_view script) {
  KeyScript steps;
  int line = 1;
  while (!script.empty()) {
    if (auto named = take_named_key(script)) {
      steps.push_back(*named);
      continue;
    }
    if (const auto unknown = unknown_key_name(script))
      return KeyScriptError{line, "unknown key name " + std::string(*unknown)};
    const auto code_point = take_utf8(script);
    if (!code_point) return KeyScriptError{line, "the bytes are not UTF-8 text"};
    // Dropped so that a line ending in carriage return and line feed gives one Enter, not two.
    if (*code_point == '\r') continue;
    if (*code_point == '\n') {
      steps.push_back({13});
      ++line;
      continue;
    }
    const auto byte = unicode_to_cp437(*code_point);
    // Code 0 is refused because playback would take it for the start of an extended key.
    if (!byte || *byte == 0)
      return KeyScriptError{
          line, "the character " + code_point_name(*code_point) + " is not in code page 437"};
    steps.push_back({*byte});
  }
  return steps;
}

ScriptKeySource::ScriptKeySource(KeyScript script, SnapshotDisplay& display)
    : script_(std::move(script)), display_(display) {}

int ScriptKeySource::read_char() {
  // A negative value means no scan code is owed; the exchange resets it, so each is delivered
  // once.
  if (pending_scan_ >= 0) return std::exchange(pending_scan_, -1);
  for (;;) {
    if (next_ >= script_.size()) throw EndOfInput{};
    const ScriptStep step = script_[next_++];
    // Tested before the code, since a snapshot step also has code 0 and would otherwise pass for
    // an extended key.
    if (step.snapshot) {
      display_.write_snapshot();
      continue;
    }
    // "<Up>" returns 0 now and 72 on the next call.
    if (step.code == 0) pending_scan_ = step.scan;
    return step.code;
  }
}

}  // namespace voq
