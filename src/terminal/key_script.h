// Key scripts: the keys of a scripted session written as UTF-8 text, with
// named keys in angle brackets and <Snap> for a snapshot of the screen.
#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "screen/key_press.h"
#include "screen/terminal_io.h"

namespace voq {

class SnapshotDisplay;

// One step of a script: a key press or, when snapshot is set, a snapshot of
// the screen.
struct ScriptStep {
  KeyPress key = 0;
  bool snapshot = false;
  bool operator==(const ScriptStep&) const = default;
};

using KeyScript = std::vector<ScriptStep>;

// Why a script cannot be used, and the line (from 1) where that was found.
struct KeyScriptError {
  int line;
  std::string message;
};

// Every character is one key with its code page 437 code; a line feed is
// Enter and a carriage return is ignored. <Enter>, <Esc>, <Tab>, <BTab>, <BS>,
// <Del>, <Ins>, <Home>, <End>, <PgUp>, <PgDn>, <Up>, <Down>, <Left>, <Right>,
// <F1> to <F10>, <CtrlC> and <lt> (the character "<") name keys, case-
// sensitively; <Snap> asks for a snapshot. A "<" followed by a letter, more
// letters or digits and ">" that is none of these names is an error (a
// mistyped <up> would otherwise type four characters); any other "<" is the
// character itself. A character that code page 437 lacks, or bytes that are
// not UTF-8, make the whole script an error.
std::variant<KeyScript, KeyScriptError> parse_key_script(std::string_view utf8_script);

// Keys from a script. At each <Snap> it has the display write a snapshot of
// the screen last shown, which is the screen as the program waits for the key.
class ScriptKeySource : public KeySource {
 public:
  ScriptKeySource(KeyScript script, SnapshotDisplay& display);
  // Throws EndOfInput when the script has no key left.
  int read_char() override;

 private:
  KeyScript script_;
  std::size_t next_ = 0;
  int pending_scan_ = -1;
  SnapshotDisplay& display_;
};

}  // namespace voq
