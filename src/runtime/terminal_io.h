// What lies between the in-memory screen and the world: the picture of the
// 25x80 screen, a source of key presses and a display that shows the picture.
// The terminal and scripted mode each provide a key source and a display; all
// the code above them is the same.
#pragma once
#include <array>

namespace voq {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

struct Cell {
  unsigned char character = ' ';  // code page 437
  unsigned char attribute = 7;
  bool operator==(const Cell&) const = default;
};

using ScreenRow = std::array<Cell, screen_columns>;
using ScreenImage = std::array<ScreenRow, screen_rows>;

// The codes a key source delivers, the one definition for the terminal, key
// scripts and every reader of keys. An extended key is 0 followed by its scan
// code; any other key is its code page 437 code.
namespace key_code {
constexpr unsigned char ctrl_c = 3;
constexpr unsigned char backspace = 8;
constexpr unsigned char tab = 9;
constexpr unsigned char enter = 13;
constexpr unsigned char escape = 27;
}  // namespace key_code

namespace scan_code {
constexpr unsigned char shift_tab = 15;
constexpr unsigned char f1 = 59;  // F1 to F10 are 59 to 68
constexpr unsigned char f10 = 68;
constexpr unsigned char home = 71;
constexpr unsigned char up = 72;
constexpr unsigned char page_up = 73;
constexpr unsigned char left = 75;
constexpr unsigned char right = 77;
constexpr unsigned char end = 79;
constexpr unsigned char down = 80;
constexpr unsigned char page_down = 81;
constexpr unsigned char insert = 82;
constexpr unsigned char delete_ = 83;
}  // namespace scan_code

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key: a code page 437 code, or 0 followed on the next call by a
  // scan code. Throws EndOfInput when there are no more keys.
  virtual int read_char() = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the screen and puts the visible cursor at a screen position.
  virtual void show(const ScreenImage& image, int cursor_row, int cursor_column) = 0;
  // Hands the terminal to another program and takes it back afterwards.
  virtual void suspend() = 0;
  virtual void resume() = 0;
};

}  // namespace voq
