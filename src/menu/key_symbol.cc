// Key presses to key symbols: a table of the named keys, then the function
// keys, then any other character or extended key.
#include "menu/key_symbol.h"

#include <utility>

#include "screen/console.h"
#include "screen/key_press.h"

namespace voq {
namespace {

constexpr std::pair<KeyPress, KeyKind> named_symbols[] = {
    {keys::enter, KeyKind::cr},       {keys::escape, KeyKind::esc},
    {keys::ctrl_c, KeyKind::break_},  {keys::tab, KeyKind::tab},
    {keys::backspace, KeyKind::bdel}, {keys::shift_tab, KeyKind::btab},
    {keys::delete_, KeyKind::del},    {keys::insert, KeyKind::ins},
    {keys::up, KeyKind::up},          {keys::down, KeyKind::down},
    {keys::left, KeyKind::left},      {keys::right, KeyKind::right},
    {keys::home, KeyKind::home},      {keys::end, KeyKind::end}};

// F1 to F10, and the scan code after them as function key 11.
constexpr int function_key_count = 11;

}  // namespace

KeySymbol key_symbol(KeyPress key) {
  for (const auto& [press, kind] : named_symbols)
    if (press == key) return {kind};
  if (!keys::is_extended(key)) return {KeyKind::tegn, key};
  const int function_number = key - keys::f1 + 1;
  if (function_number >= 1 && function_number <= function_key_count)
    return {KeyKind::ftast, function_number};
  return {KeyKind::otherspec};
}

KeySymbol read_key(Console& console) {
  return key_symbol(read_key_press(console));
}

}  // namespace voq
