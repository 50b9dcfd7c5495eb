// A console without windows: a transcript out, lines and keys in.
#include "screen/plain_console.h"

#include <algorithm>
#include <string>

#include "screen/key_press.h"
#include "screen/terminal_io.h"

namespace voq {
PlainConsole::PlainConsole(std::istream& input, std::ostream& output, bool echo)
    : input_(input), output_(output), echo_(echo) {}

void PlainConsole::make_window(int number, int, int frame_attribute, std::string_view, int, int,
                               int height, int width) {
  // A frame takes a row or column on each side, so a framed 10x40 window reports 8x38.
  const int frame = frame_attribute != 0 ? 2 : 0;
  // Erasing first keeps each number at most once in the list, whose last entry is the current
  // window.
  std::erase_if(windows_, [number](const Window& window) { return window.number == number; });
  windows_.push_back({number, height - frame, width - frame});
}

void PlainConsole::select_window(int number) {
  auto found = std::find_if(windows_.begin(), windows_.end(),
                            [number](const Window& window) { return window.number == number; });
  // An unknown number leaves the order as it was, whereas Screen throws FatalError here.
  if (found == windows_.end()) return;
  // Copied before the erase, which invalidates the iterator.
  const Window window = *found;
  windows_.erase(found);
  windows_.push_back(window);
}

void PlainConsole::remove_window() {
  if (!windows_.empty()) windows_.pop_back();
}

int PlainConsole::window_rows() const {
  return windows_.empty() ? screen_rows : windows_.back().rows;
}

int PlainConsole::window_columns() const {
  return windows_.empty() ? screen_columns : windows_.back().columns;
}

void PlainConsole::write_text(std::string_view text) {
  // Flushed at once so that a prompt is visible before the next read blocks.
  output_ << text << std::flush;
}

void PlainConsole::new_line() {
  output_ << '\n' << std::flush;
}

std::optional<std::string> PlainConsole::read_line() {
  std::string line;
  // A last line without a line end still counts; only a read that extracts nothing throws.
  if (!std::getline(input_, line)) throw EndOfInput{};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Tested before the cut below, so an Esc past the 127th character also leaves the line.
  if (line.find(static_cast<char>(keys::escape)) != std::string::npos) return std::nullopt;
  if (line.size() > longest_input_line) line.resize(longest_input_line);
  if (echo_) write_text(line);
  return line;
}

int PlainConsole::read_char() {
  const int character = input_.get();
  if (character == std::char_traits<char>::eof()) throw EndOfInput{};
  // Keeps bytes above 127 positive, so codes run from 0 to 255.
  return static_cast<unsigned char>(character);
}

}  // namespace voq
