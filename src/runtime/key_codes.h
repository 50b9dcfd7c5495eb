// Keys as single numbers, for the loops that act on extended keys: the
// viewer, the editor and the file picker.
#pragma once

namespace voq {

class Console;

namespace keys {

// An extended key is this plus its scan code; any other key is its code page
// 437 code.
constexpr int extended = 256;

constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int enter = 13;
constexpr int escape = 27;
constexpr int up = extended + 72;
constexpr int down = extended + 80;
constexpr int left = extended + 75;
constexpr int right = extended + 77;
constexpr int home = extended + 71;
constexpr int end = extended + 79;
constexpr int page_up = extended + 73;
constexpr int page_down = extended + 81;
constexpr int insert = extended + 82;
constexpr int delete_ = extended + 83;
constexpr int f10 = extended + 68;

// One key press through read_char, an extended key taken whole.
int read(Console& console);

}  // namespace keys
}  // namespace voq
