// HTML escaping.
#include "web/html.h"

#include "runtime/cp437.h"

namespace voq {

std::string escaped(std::string_view utf8_text) {
  std::string out;
  out.reserve(utf8_text.size());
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

std::string valid_utf8(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto code_point = take_utf8(text);
    append_utf8(out, code_point ? *code_point : U'\uFFFD');
  }
  return out;
}

}  // namespace voq
