// Reading a text file in pieces of whole lines.
#include "text/text_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "support/scratch_directory.h"

namespace voq {
namespace {

// What one pass over a file gave: the pieces in order, how the reading ended and the encoding
// found.
struct Read {
  std::vector<std::string> pieces;
  TextFileReader::End end;
  TextEncoding encoding;
};

// A file that does not open leaves no pieces and the preset read_error, so it cannot pass for an
// empty file, which ends with file_end.
Read read_pieces(const std::string& name, std::size_t block_size) {
  TextFileReader file(block_size);
  Read read{{}, TextFileReader::End::read_error, TextEncoding::cp437};
  if (!file.open(name)) return read;
  // Each piece is copied into a string, since the views must not outlive the reader, which is gone
  // on return.
  for (std::string_view piece; file.next(piece);) read.pieces.emplace_back(piece);
  read.end = file.end();
  read.encoding = file.encoding();
  return read;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  return text;
}

// Whatever the block size, every piece but the last ends with a line feed,
// and together they are the text read whole.
TEST(TextFileReader, DeliversWholeLinesThatMakeUpTheTextReadWhole) {
  const ScratchDirectory scratch("voq_text_file_reader");
  const std::string texts[] = {
      "",
      "one line without a line feed",
      "a\nbb\r\n\n\nlonger line here\nlast",
      "\xC3\xA9t\xC3\xA9\n\xE2\x94\x80\xE2\x94\x80\nplain\n",
      "plain\n\xC3\xA9\n\xE2\x82\xAC\nnever\n",
      "caf\x82\n\xFF\n",
  };
  for (const std::string& text : texts) {
    make_file("text.txt", text);
    const DecodedText whole = *read_text_file("text.txt");
    // Blocks of 1 and 2 bytes are shorter than the three-byte E2 94 80 and E2 82 AC in the texts,
    // so a character has to survive being cut between blocks.
    for (const std::size_t block : {1, 2, 3, 7, 4096}) {
      const Read read = read_pieces("text.txt", block);
      EXPECT_EQ(joined(read.pieces), whole.text) << text << ", blocks of " << block;
      EXPECT_EQ(read.encoding, whole.encoding) << text << ", blocks of " << block;
      EXPECT_EQ(read.end, whole.stop_line ? TextFileReader::End::missing_character
                                          : TextFileReader::End::file_end)
          << text;
      // Written as index + 1 because size() is unsigned: with no pieces, size() - 1 would wrap
      // round to a huge count.
      for (std::size_t index = 0; index + 1 < read.pieces.size(); ++index)
        EXPECT_TRUE(read.pieces[index].ends_with('\n')) << text << ", blocks of " << block;
    }
  }
}

TEST(TextFileReader, ReadsAPipeWhole) {
  const ScratchDirectory scratch("voq_text_file_reader");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  // Opening a FIFO for writing waits until a reader opens it, so the writer needs its own thread.
  std::thread writer([] { make_file("pipe", "first\nsecond \xC3\xA9\n"); });
  const Read read = read_pieces("pipe", 4);
  writer.join();
  // The 16 bytes span several blocks of 4, yet a pipe arrives as a single piece.
  EXPECT_EQ(read.pieces, std::vector<std::string>{"first\nsecond \x82\n"});
  EXPECT_EQ(read.encoding, TextEncoding::utf8);
}

TEST(TextFileReader, AFolderOrAMissingFileDoesNotOpen) {
  const ScratchDirectory scratch("voq_text_file_reader");
  TextFileReader file;
  EXPECT_FALSE(file.open("."));
  EXPECT_FALSE(file.open("missing.txt"));
}

}  // namespace
}  // namespace voq
