// Keys as single numbers, for the loops that act on extended keys: the
// viewer, the editor and the file picker.
#pragma once
#include "runtime/terminal_io.h"

namespace voq {

class Console;

namespace keys {

// An extended key is this plus its scan code; any other key is its code page
// 437 code.
constexpr int extended = 256;

constexpr int backspace = key_code::backspace;
constexpr int tab = key_code::tab;
constexpr int enter = key_code::enter;
constexpr int escape = key_code::escape;
constexpr int up = extended + scan_code::up;
constexpr int down = extended + scan_code::down;
constexpr int left = extended + scan_code::left;
constexpr int right = extended + scan_code::right;
constexpr int home = extended + scan_code::home;
constexpr int end = extended + scan_code::end;
constexpr int page_up = extended + scan_code::page_up;
constexpr int page_down = extended + scan_code::page_down;
constexpr int insert = extended + scan_code::insert;
constexpr int delete_ = extended + scan_code::delete_;
constexpr int f10 = extended + scan_code::f10;

// One key press through read_char, an extended key taken whole.
int read(Console& console);

}  // namespace keys
}  // namespace voq
