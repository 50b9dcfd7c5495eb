// The rule network as an SVG picture: Graphviz's dot, found on PATH, draws
// the DOT text. It runs as a program of its own without a shell, reads the
// text on its standard input, and is bounded in time and output.
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <utility>

namespace voq {

struct PictureBounds {
  std::chrono::milliseconds longest_run{10'000};
  std::size_t largest_output = 8 * 1024 * 1024;  // bytes
};

struct Picture {
  std::optional<std::string> svg;  // the SVG document, UTF-8
  std::string failure;             // without svg: why there is none, one line
};

// Runs `dot -Tsvg` on the DOT text. No picture when dot is not on PATH, when
// it exits with a failure or by a signal, or when it runs longer or writes
// more than the bounds allow; it is then ended and waited for.
Picture svg_picture(std::string_view dot_text, const PictureBounds& bounds = {});

// Pictures for many requests at once: a few dot runs at a time, the others
// waiting their turn (no longer than a run may take), and the last pictures
// kept, so that the same page asked for again is not drawn again.
class PictureDrawer {
 public:
  explicit PictureDrawer(const PictureBounds& bounds = {});
  Picture picture(std::string_view dot_text);

 private:
  std::optional<std::string> kept_picture(std::string_view dot_text);
  void keep(std::string_view dot_text, const std::string& svg);

  PictureBounds bounds_;
  std::counting_semaphore<64> turns_;
  std::mutex kept_mutex_;
  std::deque<std::pair<std::string, std::string>> kept_;  // DOT text and its SVG, newest last
  std::size_t kept_bytes_ = 0;
};

}  // namespace voq
