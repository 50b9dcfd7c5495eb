// Reading key scripts and playing them back as key presses.
#include "runtime/key_script.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "runtime/console.h"
#include "runtime/cp437.h"
#include "runtime/snapshot_display.h"

namespace voq {
namespace {

constexpr std::pair<std::string_view, ScriptStep> named_keys[] = {
    {"Enter", {13}},   {"Esc", {27}},     {"Tab", {9}},       {"BTab", {0, 15}},
    {"BS", {8}},       {"Del", {0, 83}},  {"Ins", {0, 82}},   {"Home", {0, 71}},
    {"End", {0, 79}},  {"PgUp", {0, 73}}, {"PgDn", {0, 81}},  {"Up", {0, 72}},
    {"Down", {0, 80}}, {"Left", {0, 75}}, {"Right", {0, 77}}, {"F1", {0, 59}},
    {"F2", {0, 60}},   {"F3", {0, 61}},   {"F4", {0, 62}},    {"F5", {0, 63}},
    {"F6", {0, 64}},   {"F7", {0, 65}},   {"F8", {0, 66}},    {"F9", {0, 67}},
    {"F10", {0, 68}},  {"CtrlC", {3}},    {"lt", {'<'}},      {"Snap", {0, 0, true}}};

// A "<" that opens no known name is the character itself, so this can fail.
std::optional<ScriptStep> take_named_key(std::string_view& script) {
  if (!script.starts_with('<')) return std::nullopt;
  for (const auto& [name, step] : named_keys) {
    const std::string_view rest = script.substr(1);
    if (!rest.starts_with(name) || !rest.substr(name.size()).starts_with('>')) continue;
    script.remove_prefix(name.size() + 2);
    return step;
  }
  return std::nullopt;
}

std::string code_point_name(char32_t code_point) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code_point));
  return buffer;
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
    const auto code_point = take_utf8(script);
    if (!code_point) return KeyScriptError{line, "the bytes are not UTF-8 text"};
    if (*code_point == '\r') continue;
    if (*code_point == '\n') {
      steps.push_back({13});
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
    if (step.code == 0) pending_scan_ = step.scan;
    return step.code;
  }
}

}  // namespace voq
