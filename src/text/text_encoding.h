// The encodings of the text files users write -- rule files and the help
// file -- and their conversion to the code page 437 that every text has
// inside. A file is UTF-8 when it is valid UTF-8 and holds at least one
// multi-byte sequence; anything else is code page 437 (a file of ASCII alone
// reads the same either way, and is taken as code page 437).
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace voq {

enum class TextEncoding { cp437, utf8 };

TextEncoding encoding_of(std::string_view bytes);
// The length of the front of the text that is ASCII.
std::size_t ascii_length(std::string_view text);

// A file's text in code page 437.
struct DecodedText {
  std::string text;
  TextEncoding encoding = TextEncoding::cp437;
  // The first line, counted from 1, that holds a character code page 437
  // lacks (0: none). The text then holds only the lines before it, so the
  // reader stops there as at any line it cannot read.
  std::size_t stop_line = 0;
  char32_t stop_character = 0;
};

// The bytes of a file as text in code page 437. Code page 437 bytes are
// taken as they are, without a copy.
DecodedText decode_text_file(std::string bytes);
// Valid UTF-8 of whole lines in code page 437, into text (replacing what it
// held), up to the first line that holds a character code page 437 lacks:
// that character, or 0 when there is none.
char32_t utf8_lines_to_cp437(std::string_view utf8_lines, std::string& text);
// The same for a text that is only shown: a character that code page 437
// lacks shows as "?", and nothing stops.
std::string decode_text_for_viewing(std::string bytes);
// A code page 437 text in the encoding of its file: the text itself for code
// page 437, else its conversion, made in storage. A code page 437 text whose
// bytes would read as UTF-8 is converted too, so that it reads back the same.
std::string_view encode_text_file(std::string_view cp437_text, TextEncoding encoding,
                                  std::string& storage);

// The whole file, every byte of it, decoded; empty when it cannot be opened
// or read, or is a folder. No size limit: a rule set is loaded whatever its
// size, as long as memory holds it.
std::optional<DecodedText> read_text_file(const std::string& name);

}  // namespace voq
