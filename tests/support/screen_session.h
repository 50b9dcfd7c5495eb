// A screen console driven by a key script, for tests of code that draws
// windows: keys in (the notation of scripted mode), the composed screen out.
#pragma once
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "screen/screen_console.h"
#include "terminal/key_script.h"
#include "terminal/snapshot_display.h"

namespace voq::testing {

inline KeyScript script_of(std::string_view keys) {
  auto parsed = parse_key_script(keys);
  if (auto* script = std::get_if<KeyScript>(&parsed)) return *script;
  return {};
}

struct ScreenSession {
  explicit ScreenSession(std::string_view keys)
      : display(snapshots, true),
        key_source(script_of(keys), display),
        console(key_source, display) {}

  // A screen row as code page 437 bytes, trailing blanks removed.
  std::string row(int number) const {
    const ScreenImage image = console.screen().compose();
    std::string text;
    for (const Cell& cell : image[number]) text += static_cast<char>(cell.character);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int attribute(int row_number, int column) const {
    return console.screen().compose()[row_number][column].attribute;
  }
  // The whole screen as a snapshot writes it.
  std::string picture(bool with_attributes = false) const {
    return snapshot_text(console.screen().compose(), with_attributes);
  }

  std::ostringstream snapshots;
  SnapshotDisplay display;
  ScriptKeySource key_source;
  ScreenConsole console;
};

}  // namespace voq::testing
