// Whole-file reading and writing, the write going through a temporary file.
#include "runtime/files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/console.h"
#include "runtime/cp437.h"

namespace voq {
namespace {

// Writes the text with each line feed as carriage return and line feed. The
// lines go out through a piece of bounded size (a line longer than it goes
// whole), so a large text is not copied whole a second time.
bool write_with_crlf_line_ends(std::FILE* file, std::string_view text) {
  constexpr std::size_t piece_size = 1 << 20;
  std::string piece;
  piece.reserve(std::min(piece_size, 2 * text.size()) + 2);
  while (!text.empty()) {
    const std::size_t feed = std::min(text.find('\n'), text.size());
    piece.append(text.substr(0, feed));
    if (feed < text.size()) piece += "\r\n";
    text.remove_prefix(std::min(feed + 1, text.size()));
    if (piece.size() < piece_size && !text.empty()) continue;
    if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) return false;
    piece.clear();
  }
  return true;
}

bool write_bytes(const std::string& name, std::string_view text) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) return false;
  const bool written = write_with_crlf_line_ends(file, text);
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

// File names are UTF-8; the screen shows code page 437.
void show_cannot_create(Console& console, const std::string& name) {
  console.new_line();
  console.write_text("The file " + utf8_to_cp437(name) + " cannot be created.");
  hit_any_key(console);
}

}  // namespace

std::optional<std::string> read_file(const std::string& name) {
  // A directory opens as a stream that reads as empty; it is no file to read.
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return std::nullopt;
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  std::erase(text, '\r');
  return text;
}

bool write_file(Console& console, const std::string& name, std::string_view text) {
  const std::string temporary = name + ".voq-tmp";
  if (write_bytes(temporary, text) && std::rename(temporary.c_str(), name.c_str()) == 0)
    return true;
  std::remove(temporary.c_str());
  show_cannot_create(console, name);
  return false;
}

}  // namespace voq
