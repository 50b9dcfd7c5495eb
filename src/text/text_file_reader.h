// A text file read in pieces of whole lines, in code page 437, so that a large
// file is never in memory whole. The encoding is decided by the same rule as
// for a file read whole (text/text_encoding.h), over the whole file.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace voq {

class TextFileReader {
 public:
  static constexpr std::size_t default_block_size = std::size_t{1} << 20;

  // The pieces are read block_size bytes at a time (a longer line is read
  // whole all the same).
  explicit TextFileReader(std::size_t block_size = default_block_size);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // False when the file cannot be opened or is a folder. A file that is no
  // regular file (standard input, a pipe) is read whole here.
  bool open(const std::string& name);

  // The next piece of the text: one or more whole lines, each with its line
  // feed, save the last line of a file that ends without one. It stays valid
  // until the next call. False once the text has ended: at the end of the
  // file, before the first line that holds a character code page 437 lacks,
  // or where the file could not be read on.
  bool next(std::string_view& piece);

  // Why the text ended, once next has said it has.
  enum class End { file_end, missing_character, read_error };
  End end() const { return end_; }
  // The character that ended it, for End::missing_character.
  char32_t missing_character() const { return missing_character_; }

  // The encoding of the whole file; it may read ahead to decide it.
  TextEncoding encoding();

 private:
  enum class Known { not_yet, cp437, utf8 };

  bool next_from_whole(std::string_view& piece);
  bool fill();
  std::string_view take_lines();
  void grow();
  bool decide_encoding(long long offset);
  bool finish(End end);

  int descriptor_ = -1;
  std::size_t block_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0, end_of_data_ = 0;  // the bytes read and not yet delivered
  const char* last_feed_ = nullptr;          // the last line feed among them, if any
  long long read_offset_ = 0;                // in the file, of end_of_data_
  bool file_read_ = false;
  bool ended_ = false;
  End end_ = End::file_end;
  char32_t missing_character_ = 0;
  Known encoding_ = Known::not_yet;
  std::string decoded_;               // a UTF-8 piece in code page 437
  std::optional<DecodedText> whole_;  // a file that is no regular file
};

}  // namespace voq
