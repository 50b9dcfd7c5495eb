// The display of scripted mode: it remembers the screen it was last shown and
// writes it as a text snapshot when asked.
#pragma once
#include <ostream>
#include <string>

#include "screen/terminal_io.h"

namespace voq {

// A snapshot is a heading line, then the 25 rows as UTF-8 text with trailing
// blanks removed; with attributes, 25 more rows of 80 characters follow: "."
// for attribute 7, "#" for 112, "?" for any other.
class SnapshotDisplay : public Display {
 public:
  SnapshotDisplay(std::ostream& out, bool with_attributes);

  void show(const ScreenImage& image, int cursor_row, int cursor_column) override;
  // Nothing to hand over: no terminal is in use.
  void suspend() override {}
  void resume() override {}

  // "=== snap N", N counting from 1, and the screen last shown.
  void write_snapshot();
  // "=== final" and the screen last shown.
  void write_final();

 private:
  std::ostream& out_;
  bool with_attributes_;
  ScreenImage image_{};
  int snapshots_ = 0;
};

// The rows of a snapshot of the image, each ended by a line feed.
std::string snapshot_text(const ScreenImage& image, bool with_attributes);

}  // namespace voq
