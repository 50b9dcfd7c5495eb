// Telling code page 437 files from UTF-8 files, and converting both ways.
#include "text/text_encoding.h"

#include <gtest/gtest.h>

namespace voq {
namespace {

TEST(TextEncoding, AFileIsUtf8OnlyWhenValidAndHoldingAMultiByteSequence) {
  const struct {
    std::string_view name;
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"empty", "", TextEncoding::cp437},
      {"ascii alone", "voq(\"s\")\r\n", TextEncoding::cp437},
      {"accents in UTF-8",
       "caf\xC3\xA9 allum\xC3\xA9"
       "e",
       TextEncoding::utf8},
      {"accents in code page 437", "caf\x82 \x85 la", TextEncoding::cp437},
      // Code page 437 text that happens to hold a valid pair, then one that is not.
      {"mostly valid", "\xC3\xA9 \x82", TextEncoding::cp437},
      {"overlong", "\xC0\x80", TextEncoding::cp437},
      {"surrogate", "\xED\xA0\x80", TextEncoding::cp437},
      {"cut off at the end", "caf\xC3", TextEncoding::cp437},
  };
  for (const auto& c : cases) EXPECT_EQ(encoding_of(c.bytes), c.encoding) << c.name;
}

TEST(TextEncoding, ConvertsUtf8ToCodePage437AndBack) {
  const std::string utf8 = "la machine \xC3\xA0 caf\xC3\xA9\n\xE2\x94\x80\xC3\xB1\n";
  const DecodedText decoded = decode_text_file(utf8);
  EXPECT_EQ(decoded.encoding, TextEncoding::utf8);
  EXPECT_EQ(decoded.text, "la machine \x85 caf\x82\n\xC4\xA4\n");
  EXPECT_EQ(decoded.stop_line, 0u);
  std::string storage;
  EXPECT_EQ(encode_text_file(decoded.text, TextEncoding::utf8, storage), utf8);
  const std::string cp437 = "caf\x82\r\n\xFF";
  EXPECT_EQ(decode_text_file(cp437).text, cp437);
  EXPECT_EQ(encode_text_file(cp437, TextEncoding::cp437, storage), cp437);
}

// "\xDD\x9B" is two characters in code page 437 and one in UTF-8: written as
// they are, they would come back as a character the code page lacks.
TEST(TextEncoding, ACodePage437TextThatWouldReadAsUtf8IsWrittenAsUtf8) {
  for (const std::string cp437 : {"is(,\xDD\x9Bum", "\xC3\xA9 and \xC2\xA2"}) {
    std::string storage;
    const std::string written(encode_text_file(cp437, TextEncoding::cp437, storage));
    EXPECT_EQ(encoding_of(written), TextEncoding::utf8);
    const DecodedText read = decode_text_file(written);
    EXPECT_EQ(read.text, cp437);
    EXPECT_EQ(read.stop_line, 0u);
  }
}

TEST(TextEncoding, StopsBeforeTheFirstLineHoldingACharacterTheCodePageLacks) {
  const DecodedText decoded = decode_text_file("caf\xC3\xA9\nun \xE2\x82\xAC\nlast\n");
  EXPECT_EQ(decoded.text, "caf\x82\n");
  EXPECT_EQ(decoded.stop_line, 2u);
  EXPECT_EQ(decoded.stop_character, U'\u20AC');
  EXPECT_EQ(decode_text_file("\xC5\x90").stop_line, 1u);  // Ő on the first line
  const DecodedText late = decode_text_file("\xC3\xA9\nlong ascii line\nmore\nx \xC5\x90 y\nz\n");
  EXPECT_EQ(late.text, "\x82\nlong ascii line\nmore\n");
  EXPECT_EQ(late.stop_line, 4u);
  EXPECT_EQ(decode_text_for_viewing("caf\xC3\xA9 \xE2\x82\xAC\nok"), "caf\x82 ?\nok");
}

}  // namespace
}  // namespace voq
