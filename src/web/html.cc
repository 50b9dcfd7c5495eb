// HTML escaping.
#include "web/html.h"

#include <algorithm>

#include "text/cp437.h"

namespace voq {

std::string escaped(std::string_view utf8_text) {
  std::string out;
  out.reserve(utf8_text.size());
  // Going byte by byte is enough for UTF-8: every byte of a multi-byte character is 0x80 or above,
  // so none can be mistaken for one of these ASCII characters.
  for (char character : utf8_text) {
    switch (character) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += character;
    }
  }
  return out;
}

std::string shown(std::string_view cp437_text) {
  return escaped(cp437_to_utf8(cp437_text));
}

std::string data_uri(std::string_view media_type, std::string_view bytes) {
  constexpr std::string_view digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string uri = "data:" + std::string(media_type) + ";base64,";
  // Three bytes make four digits; the last group is padded with "=".
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    // The single byte "M" (77) gives taken = 1 and a group of 77 shifted left by 16. Digits 19 and
    // 16 are "T" and "Q", and the two indexes above taken become "=", so the result is "TQ==".
    const std::size_t taken = std::min<std::size_t>(3, bytes.size() - at);
    unsigned group = 0;
    for (std::size_t index = 0; index < 3; ++index)
      group = group << 8 | (index < taken ? static_cast<unsigned char>(bytes[at + index]) : 0u);
    for (std::size_t index = 0; index < 4; ++index)
      uri += index <= taken ? digits[(group >> (18 - 6 * index)) & 63] : '=';
  }
  return uri;
}

std::string valid_utf8(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    // The loop ends because take_utf8 shortens text, also when it finds no code point.
    const auto code_point = take_utf8(text);
    append_utf8(out, code_point ? *code_point : U'\uFFFD');
  }
  return out;
}

}  // namespace voq
