// Telling code page 437 from UTF-8 and converting between them.
#include "text/text_encoding.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "text/cp437.h"

namespace voq {
namespace {

// Every byte of an open file, read in blocks of the size the file has.
std::optional<std::string> read_all(std::FILE* file) {
  std::string bytes;
  struct stat status {};
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode))
    bytes.reserve(static_cast<std::size_t>(status.st_size) + 1);
  constexpr std::size_t block = 1 << 20;
  for (;;) {
    const std::size_t size = bytes.size();
    const std::size_t wanted = std::max(bytes.capacity(), size + block) - size;
    bytes.resize(size + wanted);
    const std::size_t read = std::fread(bytes.data() + size, 1, wanted, file);
    bytes.resize(size + read);
    if (read < wanted) break;  // the end, or an error
  }
  if (std::ferror(file)) return std::nullopt;
  return bytes;
}

// What a character of a UTF-8 text becomes when code page 437 lacks it.
enum class Missing { stop, show_question_mark };

// Converts valid UTF-8 to code page 437 into text. When told to stop at a
// character the code page lacks, text ends before that character's line and
// the character is returned; else 0.
char32_t convert_utf8(std::string_view bytes, Missing missing, std::string& text) {
  text.clear();
  text.reserve(bytes.size());
  std::size_t line_start = 0;  // in text
  while (!bytes.empty()) {
    // ASCII stands for itself and goes over in runs; only the start of the
    // last line in it is kept.
    const std::string_view ascii = bytes.substr(0, ascii_length(bytes));
    if (const std::size_t last_feed = ascii.rfind('\n'); last_feed != std::string_view::npos)
      line_start = text.size() + last_feed + 1;
    text.append(ascii);
    bytes.remove_prefix(ascii.size());
    if (bytes.empty()) break;
    const char32_t code_point = *take_utf8(bytes);  // checked valid beforehand
    if (const auto byte = unicode_to_cp437(code_point)) {
      text += static_cast<char>(*byte);
    } else if (missing == Missing::show_question_mark) {
      text += '?';
    } else {
      text.resize(line_start);
      return code_point;
    }
  }
  return 0;
}

}  // namespace

// Eight bytes at a time: most of a rule file is ASCII, and this test is on the
// path of every load.
std::size_t ascii_length(std::string_view text) {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  std::size_t length = 0;
  for (std::uint64_t word; length + 8 <= text.size(); length += 8) {
    std::memcpy(&word, text.data() + length, 8);
    if (word & high_bits) break;
  }
  while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80) ++length;
  return length;
}

TextEncoding encoding_of(std::string_view bytes) {
  bool multi_byte = false;
  while (!bytes.empty()) {
    bytes.remove_prefix(ascii_length(bytes));
    if (bytes.empty()) break;
    if (!take_utf8(bytes)) return TextEncoding::cp437;
    multi_byte = true;
  }
  return multi_byte ? TextEncoding::utf8 : TextEncoding::cp437;
}

DecodedText decode_text_file(std::string bytes) {
  if (encoding_of(bytes) == TextEncoding::cp437) return {std::move(bytes), TextEncoding::cp437};
  DecodedText decoded{{}, TextEncoding::utf8, 0, 0};
  decoded.stop_character = utf8_lines_to_cp437(bytes, decoded.text);
  if (decoded.stop_character != 0)
    decoded.stop_line = std::count(decoded.text.begin(), decoded.text.end(), '\n') + 1;
  return decoded;
}

char32_t utf8_lines_to_cp437(std::string_view utf8_lines, std::string& text) {
  return convert_utf8(utf8_lines, Missing::stop, text);
}

std::string decode_text_for_viewing(std::string bytes) {
  if (encoding_of(bytes) == TextEncoding::cp437) return bytes;
  std::string text;
  convert_utf8(bytes, Missing::show_question_mark, text);
  return text;
}

std::string_view encode_text_file(std::string_view cp437_text, TextEncoding encoding,
                                  std::string& storage) {
  // Code page 437 bytes that happen to be valid UTF-8 would be read back as
  // other characters, so such a text is written as UTF-8 instead.
  if (encoding == TextEncoding::cp437 && encoding_of(cp437_text) == TextEncoding::cp437)
    return cp437_text;
  storage = cp437_to_utf8(cp437_text);
  return storage;
}

std::optional<DecodedText> read_text_file(const std::string& name) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return std::nullopt;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) return std::nullopt;
  auto bytes = read_all(file.get());
  if (!bytes) return std::nullopt;
  return decode_text_file(std::move(*bytes));
}

}  // namespace voq
