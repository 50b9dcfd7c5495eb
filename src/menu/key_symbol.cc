// Raw keyboard codes to key symbols, by two tables: ordinary codes and the
// scan codes that follow a zero.
#include "menu/key_symbol.h"

#include <utility>

#include "runtime/console.h"
#include "runtime/terminal_io.h"

namespace voq {
namespace {

constexpr std::pair<int, KeyKind> ordinary_keys[] = {{key_code::enter, KeyKind::cr},
                                                     {key_code::escape, KeyKind::esc},
                                                     {key_code::ctrl_c, KeyKind::break_},
                                                     {key_code::tab, KeyKind::tab},
                                                     {key_code::backspace, KeyKind::bdel}};

constexpr std::pair<int, KeyKind> extended_keys[] = {
    {scan_code::shift_tab, KeyKind::btab}, {scan_code::delete_, KeyKind::del},
    {scan_code::insert, KeyKind::ins},     {scan_code::up, KeyKind::up},
    {scan_code::down, KeyKind::down},      {scan_code::left, KeyKind::left},
    {scan_code::right, KeyKind::right},    {scan_code::home, KeyKind::home},
    {scan_code::end, KeyKind::end}};

// Scan codes 59 to 68 are F1 to F10; 69 follows them as function key 11.
constexpr int first_function_scan = scan_code::f1;
constexpr int last_function_scan = scan_code::f10 + 1;

KeySymbol extended_symbol(int scan) {
  for (const auto& [code, kind] : extended_keys)
    if (code == scan) return {kind};
  if (scan >= first_function_scan && scan <= last_function_scan)
    return {KeyKind::ftast, scan - first_function_scan + 1};
  return {KeyKind::otherspec};
}

}  // namespace

KeySymbol read_key(Console& console) {
  const int code = console.read_char();
  if (code == 0) return extended_symbol(console.read_char());
  for (const auto& [ordinary, kind] : ordinary_keys)
    if (ordinary == code) return {kind};
  return {KeyKind::tegn, code};
}

}  // namespace voq
