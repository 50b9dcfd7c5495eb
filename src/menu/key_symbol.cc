// Raw keyboard codes to key symbols, by two tables: ordinary codes and the
// scan codes that follow a zero.
#include "menu/key_symbol.h"

#include <utility>

#include "runtime/console.h"

namespace voq {
namespace {

constexpr std::pair<int, KeyKind> ordinary_keys[] = {{13, KeyKind::cr},
                                                     {27, KeyKind::esc},
                                                     {3, KeyKind::break_},
                                                     {9, KeyKind::tab},
                                                     {8, KeyKind::bdel}};

constexpr std::pair<int, KeyKind> extended_keys[] = {
    {15, KeyKind::btab},  {83, KeyKind::del},  {82, KeyKind::ins},
    {72, KeyKind::up},    {80, KeyKind::down}, {75, KeyKind::left},
    {77, KeyKind::right}, {71, KeyKind::home}, {79, KeyKind::end}};

// Scan codes 59 to 68 are F1 to F10; 69 follows them as function key 11.
constexpr int first_function_scan = 59;
constexpr int last_function_scan = 69;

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
