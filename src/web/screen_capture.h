// A console that keeps what a dialogue shows instead of drawing it: the text
// written since the window was last cleared, and the screen at each pause for
// a key. The web pages show the shell's own texts through it.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "screen/plain_console.h"

namespace voq {

namespace detail {
// The streams the plain console is built on; nothing is read or kept there.
struct CaptureStreams {
  std::istringstream nothing_typed;
  std::ostringstream dropped;
};
}  // namespace detail

class ScreenCapture : private detail::CaptureStreams, public PlainConsole {
 public:
  ScreenCapture() : PlainConsole(nothing_typed, dropped, false) {}

  void clear_window() override { screen_.clear(); }
  void write_text(std::string_view text) override { screen_ += text; }
  void new_line() override { screen_ += '\n'; }
  // A pause for a key keeps the screen above its prompt, which is the last
  // line written, and goes on at once.
  int read_char() override;

  // The text written since the last clear, in code page 437.
  const std::string& screen() const { return screen_; }
  // What each pause showed, in order, without the pause's own prompt line.
  const std::vector<std::string>& pauses() const { return pauses_; }

 private:
  std::string screen_;
  std::vector<std::string> pauses_;
};

// The text without the blank lines before and after it.
std::string without_blank_lines_around(std::string_view text);

}  // namespace voq
