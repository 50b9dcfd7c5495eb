// Code page 437 inside, UTF-8 outside: the mapping between the two.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace voq {

// The Unicode code point that shows a code page 437 byte. Bytes 1 to 31 and
// 127 map to their traditional glyphs; 0 maps to a blank.
char32_t cp437_to_unicode(unsigned char byte);
// The code page 437 byte of a code point; empty when the code page lacks it.
// Code points below 128 map to themselves.
std::optional<unsigned char> unicode_to_cp437(char32_t code_point);

// Whole texts. Decoding skips what is not valid UTF-8 or lacks a byte.
std::string cp437_to_utf8(std::string_view cp437_text);
std::string utf8_to_cp437(std::string_view utf8_text);
// Appends the UTF-8 form of a code page 437 text, as cp437_to_utf8 gives it.
void append_cp437_as_utf8(std::string& out, std::string_view cp437_text);
// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t code_point);
// Decodes one UTF-8 character from the front of text and removes it; empty
// (with one byte removed) when the bytes are not valid UTF-8: a broken or
// cut-off sequence, an overlong form, a surrogate or a value past U+10FFFF.
std::optional<char32_t> take_utf8(std::string_view& text);
// The name a message gives a code point: "U+20AC".
std::string code_point_name(char32_t code_point);

}  // namespace voq
