// Texts put into HTML. Every text of a rule set may hold anything, so each
// one goes through these before it reaches a page.
#pragma once
#include <string>
#include <string_view>

namespace voq {

// UTF-8 text with &, <, >, " and ' as character references: safe as element
// content and as a quoted attribute value.
std::string escaped(std::string_view utf8_text);
// A code page 437 text of the system as escaped UTF-8.
std::string shown(std::string_view cp437_text);
// A data URI holding the bytes, in base64: a resource inside the page.
std::string data_uri(std::string_view media_type, std::string_view bytes);
// The text with every byte that is not part of valid UTF-8 replaced by
// U+FFFD, for names that come from outside, such as file names.
std::string valid_utf8(std::string_view text);

}  // namespace voq
