// The named keys, one row each: the name a key script gives the key, the key
// press, and the curses codes that deliver it on a terminal. Adding a key
// means adding its row here.
#define NCURSES_WIDECHAR 1
#include "screen/key_press.h"

#include <curses.h>

#include <array>

#include "screen/console.h"

namespace voq {
namespace {

struct NamedKey {
  std::string_view name;  // empty: a curses code with no name of its own
  KeyPress press;
  std::array<int, 3> curses_codes{};  // 0: none
};

constexpr NamedKey named_keys[] = {
    {"Enter", keys::enter, {KEY_ENTER}},
    {"Esc", keys::escape},
    {"Tab", keys::tab},
    {"BTab", keys::shift_tab, {KEY_BTAB}},
    {"BS", keys::backspace, {KEY_BACKSPACE}},
    {"Del", keys::delete_, {KEY_DC}},
    {"Ins", keys::insert, {KEY_IC}},
    // The keypad and some terminals name Home, End and the page keys so too.
    {"Home", keys::home, {KEY_HOME, KEY_A1, KEY_FIND}},
    {"End", keys::end, {KEY_END, KEY_C1, KEY_SELECT}},
    {"PgUp", keys::page_up, {KEY_PPAGE, KEY_A3}},
    {"PgDn", keys::page_down, {KEY_NPAGE, KEY_C3}},
    {"Up", keys::up, {KEY_UP}},
    {"Down", keys::down, {KEY_DOWN}},
    {"Left", keys::left, {KEY_LEFT}},
    {"Right", keys::right, {KEY_RIGHT}},
    {"F1", keys::function_key(1), {KEY_F(1)}},
    {"F2", keys::function_key(2), {KEY_F(2)}},
    {"F3", keys::function_key(3), {KEY_F(3)}},
    {"F4", keys::function_key(4), {KEY_F(4)}},
    {"F5", keys::function_key(5), {KEY_F(5)}},
    {"F6", keys::function_key(6), {KEY_F(6)}},
    {"F7", keys::function_key(7), {KEY_F(7)}},
    {"F8", keys::function_key(8), {KEY_F(8)}},
    {"F9", keys::function_key(9), {KEY_F(9)}},
    {"F10", keys::f10, {KEY_F(10)}},
    {"CtrlC", keys::ctrl_c},
    {"lt", '<'},
};

}  // namespace

KeyPress read_key_press(Console& console) {
  const int code = console.read_char();
  return code == 0 ? keys::extended_key(console.read_char()) : code;
}

std::optional<KeyPress> key_named(std::string_view name) {
  for (const NamedKey& key : named_keys)
    if (!key.name.empty() && key.name == name) return key.press;
  return std::nullopt;
}

std::optional<KeyPress> key_of_curses_code(int curses_code) {
  if (curses_code == 0) return std::nullopt;
  for (const NamedKey& key : named_keys)
    for (int code : key.curses_codes)
      if (code == curses_code) return key.press;
  return std::nullopt;
}

}  // namespace voq
