// Key symbols: the keyboard's raw codes turned into the keys that menus and
// dialogues act on.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include "screen/key_press.h"

namespace voq {

class Console;

// The key symbols, in their declared order. ftast carries the number of the
// function key, tegn the character code. key_symbol.cc maps key presses onto
// them: a symbol added here needs its row there.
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

// The symbol of a key press.
KeySymbol key_symbol(KeyPress key);

// Waits for one key press (no echo) and delivers its symbol; an extended key
// is read whole, its zero and its scan code.
KeySymbol read_key(Console& console);

}  // namespace voq
