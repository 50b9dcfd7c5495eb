// What lies between the in-memory screen and the world: the picture of the
// 25x80 screen, a source of key presses and a display that shows the picture.
// The terminal and scripted mode each provide a key source and a display; all
// the code above them is the same.
#pragma once
#include <array>

namespace voq {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

// Screen attributes used by the system.
constexpr int normal_attribute = 7;     // light grey on black
constexpr int inverse_attribute = 112;  // black on light grey

struct Cell {
  unsigned char character = ' ';  // code page 437
  unsigned char attribute = normal_attribute;
  bool operator==(const Cell&) const = default;
};

using ScreenRow = std::array<Cell, screen_columns>;
using ScreenImage = std::array<ScreenRow, screen_rows>;

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key: a code page 437 code, or 0 followed on the next call by a
  // scan code (screen/key_press.h names them). Throws EndOfInput when there
  // are no more keys.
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
