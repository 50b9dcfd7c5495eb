// Whole-file reading and writing, the write going through a temporary file.
#include "runtime/files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/console.h"
#include "runtime/cp437.h"

namespace voq {
namespace {

std::string with_crlf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char character : text) {
    if (character == '\n') out += '\r';
    out += character;
  }
  return out;
}

bool write_bytes(const std::string& name, std::string_view bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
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
  if (write_bytes(temporary, with_crlf_line_ends(text)) &&
      std::rename(temporary.c_str(), name.c_str()) == 0)
    return true;
  std::remove(temporary.c_str());
  show_cannot_create(console, name);
  return false;
}

}  // namespace voq
