// A key press as one number, the keys the system names, and the one reader
// that takes a whole key press from a console. Every part that acts on keys
// (the terminal, key scripts, line readers, menus and dialogues) uses these.
#pragma once
#include <optional>
#include <string_view>

namespace voq {

class Console;

// A code page 437 code, or keys::extended plus the scan code of an extended
// key (the key that read_char delivers as 0 followed by its scan code).
using KeyPress = int;

namespace keys {

constexpr KeyPress extended = 256;
constexpr KeyPress extended_key(int scan) {
  return extended + scan;
}
constexpr bool is_extended(KeyPress key) {
  return key >= extended;
}
constexpr int scan_code(KeyPress key) {
  return key - extended;
}

constexpr KeyPress ctrl_c = 3;
constexpr KeyPress backspace = 8;
constexpr KeyPress tab = 9;
constexpr KeyPress enter = 13;
constexpr KeyPress escape = 27;
// DEL: no key of its own, but what most terminals send for Backspace.
constexpr KeyPress ascii_delete = 127;

constexpr KeyPress shift_tab = extended_key(15);
constexpr KeyPress f1 = extended_key(59);  // F1 to F10 are scan codes 59 to 68
constexpr KeyPress f10 = extended_key(68);
constexpr KeyPress home = extended_key(71);
constexpr KeyPress up = extended_key(72);
constexpr KeyPress page_up = extended_key(73);
constexpr KeyPress left = extended_key(75);
constexpr KeyPress right = extended_key(77);
constexpr KeyPress end = extended_key(79);
constexpr KeyPress down = extended_key(80);
constexpr KeyPress page_down = extended_key(81);
constexpr KeyPress insert = extended_key(82);
constexpr KeyPress delete_ = extended_key(83);

// Function key number (1 for F1); scan codes run on past F10.
constexpr KeyPress function_key(int number) {
  return f1 + number - 1;
}

}  // namespace keys

// Waits for one key press through read_char and gives it whole: an extended
// key's zero and scan code are one press.
KeyPress read_key_press(Console& console);

// The key a key script names between angle brackets ("Enter", "F3", "lt");
// empty when the name is none of them. Names are case-sensitive.
std::optional<KeyPress> key_named(std::string_view name);

// The key that a curses key code stands for; empty for a code no key of the
// system answers to.
std::optional<KeyPress> key_of_curses_code(int curses_code);

}  // namespace voq
