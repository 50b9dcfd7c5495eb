// Reading key scripts and playing them back as key presses.
#include "terminal/key_script.h"

#include <optional>
#include <utility>

#include "screen/console.h"
#include "terminal/snapshot_display.h"
#include "text/cp437.h"
#include "text/cp437_letters.h"

namespace voq {
namespace {

constexpr std::string_view snapshot_name = "Snap";

// "<", a name, ">": the step the name stands for. A "<" that opens no known
// name is the character itself, so this can fail.
std::optional<ScriptStep> take_named_key(std::string_view& script) {
  const std::size_t close = script.find('>');
  if (!script.starts_with('<') || close == std::string_view::npos) return std::nullopt;
  const std::string_view name = script.substr(1, close - 1);
  std::optional<ScriptStep> step;
  if (name == snapshot_name)
    step = ScriptStep{0, true};
  else if (const auto key = key_named(name))
    step = ScriptStep{*key};
  if (step) script.remove_prefix(close + 1);
  return step;
}

bool is_ascii_letter_or_digit(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
         is_digit(character);
}

// What looks like a key name but is none: "<", a letter, letters or digits,
// ">". Such a name is a typing error, not the characters of a line.
std::optional<std::string_view> unknown_key_name(std::string_view script) {
  if (script.size() < 3 || script[0] != '<' || !is_ascii_letter_or_digit(script[1]) ||
      is_digit(script[1]))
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
    if (*code_point == '\r') continue;
    if (*code_point == '\n') {
      steps.push_back({keys::enter});
      ++line;
      continue;
    }
    const auto byte = unicode_to_cp437(*code_point);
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
  if (pending_scan_ >= 0) return std::exchange(pending_scan_, -1);
  for (;;) {
    if (next_ >= script_.size()) throw EndOfInput{};
    const ScriptStep step = script_[next_++];
    if (step.snapshot) {
      display_.write_snapshot();
      continue;
    }
    if (!keys::is_extended(step.key)) return step.key;
    pending_scan_ = keys::scan_code(step.key);
    return 0;
  }
}

}  // namespace voq
