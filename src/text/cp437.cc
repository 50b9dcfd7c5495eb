// Code page 437 <-> Unicode, by one table and its reverse.
#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

namespace voq {
namespace {

// Converts single bytes to code points by indexing a 256-entry table, and back through a hash map
// built from that table on first use. Whole texts are converted by combining these lookups with
// the UTF-8 encoder and decoder below. The decoder consumes input from the caller's view even when
// it fails, which is what lets loops over damaged text reach the end.
constexpr std::array<char32_t, 256> glyphs = {
#include "text/cp437_table.inc"
};

const std::unordered_map<char32_t, unsigned char>& reverse_table() {
  static const auto table = [] {
    std::unordered_map<char32_t, unsigned char> reverse;
    // Counting down lets the lowest byte win where two share a code point, since later assignments
    // overwrite earlier ones. Byte 0 stays out, so the map never yields it.
    for (int byte = 255; byte >= 1; --byte)
      reverse[glyphs[byte]] = static_cast<unsigned char>(byte);
    return reverse;
  }();
  return table;
}

}  // namespace

char32_t cp437_to_unicode(unsigned char byte) {
  return glyphs[byte];
}

std::optional<unsigned char> unicode_to_cp437(char32_t code_point) {
  // Control codes and ASCII bypass the map, so 13 stays 13 although the table holds a glyph for
  // that byte.
  if (code_point < 128) return static_cast<unsigned char>(code_point);
  const auto& reverse = reverse_table();
  auto found = reverse.find(code_point);
  if (found == reverse.end()) return std::nullopt;
  return found->second;
}

// The range picks the length, and each following byte carries six bits: U+20AC becomes E2 82 AC.
// The value itself is not validated here.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

namespace {

// The smallest code point of each sequence length: anything below it is an
// overlong form, which would let C0 80 pose as U+0000.
constexpr char32_t smallest_of_length[] = {0, 0, 0x80, 0x800, 0x10000};

bool is_valid_code_point(char32_t code_point, int length) {
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  return code_point >= smallest_of_length[length] && code_point <= 0x10FFFF && !surrogate;
}

// Returns 0 for a continuation byte or a lead of F8 and above. C0 and F5 still get a length; the
// code point check rejects them later.
int sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 6) return 2;
  if ((lead >> 4) == 14) return 3;
  if ((lead >> 3) == 30) return 4;
  return 0;
}

}  // namespace

// The text must not be empty, because its first byte is read unconditionally.
std::optional<char32_t> take_utf8(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const int length = sequence_length(lead);
  if (length == 0 || static_cast<int>(text.size()) < length) {
    text.remove_prefix(1);
    return std::nullopt;
  }
  // The mask strips the length marker: 0x1F, 0x0F or 0x07 for two, three or four bytes. A single
  // byte is taken whole, as the shifted mask would cut off bit 6.
  char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
  for (int index = 1; index < length; ++index) {
    const auto next = static_cast<unsigned char>(text[index]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead goes, so the byte that broke the sequence is decoded afresh: C3 41 fails
      // once and then gives "A".
      text.remove_prefix(1);
      return std::nullopt;
    }
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (!is_valid_code_point(code_point, length)) {
    text.remove_prefix(1);
    return std::nullopt;
  }
  text.remove_prefix(length);
  return code_point;
}

std::string code_point_name(char32_t code_point) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code_point));
  return buffer;
}

std::string cp437_to_utf8(std::string_view cp437_text) {
  std::string out;
  append_cp437_as_utf8(out, cp437_text);
  return out;
}

// The bytes below 128 are the same in both, and go over a run at a time.
void append_cp437_as_utf8(std::string& out, std::string_view cp437_text) {
  const auto is_high = [](char byte) { return static_cast<unsigned char>(byte) >= 128; };
  for (auto run = cp437_text.begin(); run != cp437_text.end();) {
    const auto high = std::find_if(run, cp437_text.end(), is_high);
    out.append(run, high);
    if (high == cp437_text.end()) break;
    append_utf8(out, glyphs[static_cast<unsigned char>(*high)]);
    run = high + 1;
  }
}

std::string utf8_to_cp437(std::string_view utf8_text) {
  std::string out;
  while (!utf8_text.empty()) {
    auto code_point = take_utf8(utf8_text);
    if (!code_point) continue;
    if (auto byte = unicode_to_cp437(*code_point)) out += static_cast<char>(*byte);
  }
  return out;
}

}  // namespace voq
