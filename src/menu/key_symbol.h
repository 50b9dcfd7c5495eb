// Key symbols: the keyboard's raw codes turned into the keys that menus and
// dialogues act on.
#pragma once

namespace voq {

class Console;

// In the order of declaration that menus rely on. ftast carries the number
// of the function key, tegn the character code. Keep key_symbol.cc's tables
// in step with this list.
enum class KeyKind {
  cr,
  esc,
  break_,
  tab,
  btab,
  del,
  bdel,
  ins,
  end,
  home,
  ftast,
  up,
  down,
  left,
  right,
  tegn,
  otherspec
};

struct KeySymbol {
  KeyKind kind;
  int value = 0;  // ftast: 1 for F1 and so on; tegn: the code page 437 code
  bool operator==(const KeySymbol&) const = default;
};

// Waits for one key press (no echo) and delivers its symbol; an extended key
// is read whole, its zero and its scan code.
KeySymbol read_key(Console& console);

}  // namespace voq
