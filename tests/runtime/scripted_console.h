// A screen console driven by a key script, for tests of the full-screen tools.
#pragma once
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/key_script.h"
#include "runtime/screen_console.h"
#include "runtime/snapshot_display.h"

namespace voq {

inline KeyScript parsed_script(std::string_view script) {
  return std::get<KeyScript>(parse_key_script(script));
}

struct ScriptedConsole {
  explicit ScriptedConsole(std::string_view script)
      : display(snapshots, false), keys(parsed_script(script), display), console(keys, display) {}

  // A screen row as code page 437 bytes, trailing blanks removed.
  std::string row(int screen_row) const {
    std::string text;
    for (const Cell& cell : console.screen().compose()[screen_row]) text += cell.character;
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  int attribute(int screen_row, int screen_column) const {
    return console.screen().compose()[screen_row][screen_column].attribute;
  }

  std::ostringstream snapshots;
  SnapshotDisplay display;
  ScriptKeySource keys;
  ScreenConsole console;
};

}  // namespace voq
