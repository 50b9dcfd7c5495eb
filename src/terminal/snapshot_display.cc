// Text snapshots of the screen for scripted sessions.
#include "terminal/snapshot_display.h"

#include <string>

#include "text/cp437.h"

namespace voq {
namespace {

// Turns a screen picture into text and writes it to a stream on request. Showing a picture only
// stores it, so a snapshot holds the picture last shown, or the initial image if there was none.
// Both writers format through the same function and differ in their heading.
char attribute_mark(unsigned char attribute) {
  if (attribute == 7) return '.';
  if (attribute == 112) return '#';
  return '?';
}

}  // namespace

std::string snapshot_text(const ScreenImage& image, bool with_attributes) {
  std::string text;
  for (const ScreenRow& row : image) {
    std::string line;
    for (const Cell& cell : row) append_utf8(line, cp437_to_unicode(cell.character));
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  if (!with_attributes) return text;
  for (const ScreenRow& row : image) {
    for (const Cell& cell : row) text += attribute_mark(cell.attribute);
    text += '\n';
  }
  return text;
}

SnapshotDisplay::SnapshotDisplay(std::ostream& out, bool with_attributes)
    : out_(out), with_attributes_(with_attributes) {}

void SnapshotDisplay::show(const ScreenImage& image, int, int) {
  image_ = image;
}

void SnapshotDisplay::write_snapshot() {
  out_ << "=== snap " << ++snapshots_ << '\n' << snapshot_text(image_, with_attributes_);
  out_.flush();
}

void SnapshotDisplay::write_final() {
  out_ << "=== final\n" << snapshot_text(image_, with_attributes_);
  out_.flush();
}

}  // namespace voq
