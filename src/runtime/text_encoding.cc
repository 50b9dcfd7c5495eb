// Telling code page 437 from UTF-8 and converting between them.
#include "runtime/text_encoding.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "runtime/cp437.h"

namespace voq {
namespace {

bool is_ascii(char byte) {
  return static_cast<unsigned char>(byte) < 0x80;
}

// What a character of a UTF-8 text becomes when code page 437 lacks it.
enum class Missing { stop, show_question_mark };

// Converts valid UTF-8 to code page 437, up to the first line that holds a
// character the code page lacks when told to stop there.
DecodedText utf8_text(std::string_view bytes, Missing missing) {
  DecodedText decoded{{}, TextEncoding::utf8, 0, 0};
  decoded.text.reserve(bytes.size());
  std::size_t line = 1;
  std::size_t line_start = 0;  // in decoded.text
  while (!bytes.empty()) {
    const char32_t code_point = *take_utf8(bytes);  // checked valid beforehand
    if (code_point == '\n') {
      ++line;
      line_start = decoded.text.size() + 1;
    }
    if (const auto byte = unicode_to_cp437(code_point)) {
      decoded.text += static_cast<char>(*byte);
    } else if (missing == Missing::show_question_mark) {
      decoded.text += '?';
    } else {
      decoded.text.resize(line_start);
      decoded.stop_line = line;
      decoded.stop_character = code_point;
      return decoded;
    }
  }
  return decoded;
}

}  // namespace

TextEncoding encoding_of(std::string_view bytes) {
  bool multi_byte = false;
  while (!bytes.empty()) {
    const auto ascii_end = std::find_if_not(bytes.begin(), bytes.end(), is_ascii);
    bytes.remove_prefix(ascii_end - bytes.begin());
    if (bytes.empty()) break;
    if (!take_utf8(bytes)) return TextEncoding::cp437;
    multi_byte = true;
  }
  return multi_byte ? TextEncoding::utf8 : TextEncoding::cp437;
}

DecodedText decode_text_file(std::string bytes) {
  if (encoding_of(bytes) == TextEncoding::cp437) return {std::move(bytes), TextEncoding::cp437};
  return utf8_text(bytes, Missing::stop);
}

std::string decode_text_for_viewing(std::string bytes) {
  if (encoding_of(bytes) == TextEncoding::cp437) return bytes;
  return utf8_text(bytes, Missing::show_question_mark).text;
}

std::string_view encode_text_file(std::string_view cp437_text, TextEncoding encoding,
                                  std::string& storage) {
  if (encoding == TextEncoding::cp437) return cp437_text;
  storage = cp437_to_utf8(cp437_text);
  return storage;
}

std::optional<DecodedText> read_text_file(const std::string& name) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return std::nullopt;
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return decode_text_file(std::move(bytes));
}

}  // namespace voq
