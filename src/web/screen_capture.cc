// Capturing what the dialogues show.
#include "web/screen_capture.h"

#include "screen/key_press.h"

namespace voq {

// Answers each pause with Enter, so a dialogue runs on unattended. With "a\nb\nprompt" on the
// screen it keeps "a\nb"; with no line end, an empty entry.
int ScreenCapture::read_char() {
  const std::size_t last_line_end = screen_.rfind('\n');
  const std::string shown =
      screen_.substr(0, last_line_end == std::string::npos ? 0 : last_line_end);
  pauses_.push_back(without_blank_lines_around(shown));
  return keys::enter;
}

std::string without_blank_lines_around(std::string_view text) {
  while (text.starts_with('\n')) text.remove_prefix(1);
  while (text.ends_with('\n')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace voq
