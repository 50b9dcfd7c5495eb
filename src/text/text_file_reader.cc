// Reading a text file in pieces of whole lines, through one buffer that is
// reused: the unfinished line at a block's end moves to the front and the
// next block is read after it.
#include "text/text_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace voq {
namespace {

// Reads up to count bytes at the offset, going on after a short read: the
// number read (less only at the end of the file), or -1 on an error.
long long read_at(int descriptor, char* into, std::size_t count, long long offset) {
  std::size_t total = 0;
  while (total < count) {
    const ssize_t got = pread(descriptor, into + total, count - total,
                              static_cast<off_t>(offset + static_cast<long long>(total)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(total);
}

// Where the whole characters of a block of UTF-8 end: before a sequence that
// the block's end cuts off, which goes on in the next block.
std::size_t whole_characters_length(std::string_view bytes) {
  std::size_t start = bytes.size();
  for (int back = 0; back < 3 && start > 0; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[--start]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return bytes.size() - start < length ? start : bytes.size();
  }
  return bytes.size();
}

// The encoding of a file all of whose bytes before the offset are ASCII: the
// bytes from there on decide it, read a block at a time. Empty on a read error.
std::optional<TextEncoding> encoding_from(int descriptor, long long offset,
                                          std::size_t block_size) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(block_size + 3);
  std::size_t carried = 0;  // the start of a character cut off by the last block
  bool multi_byte = false;
  for (;;) {
    const long long got = read_at(descriptor, buffer.get() + carried, block_size, offset);
    if (got < 0) return std::nullopt;
    offset += got;
    const std::string_view bytes(buffer.get(), carried + static_cast<std::size_t>(got));
    const bool last = got == 0;
    const std::string_view whole =
        bytes.substr(0, last ? bytes.size() : whole_characters_length(bytes));
    if (ascii_length(whole) != whole.size()) {
      if (encoding_of(whole) == TextEncoding::cp437) return TextEncoding::cp437;  // not UTF-8
      multi_byte = true;
    }
    if (last) return multi_byte ? TextEncoding::utf8 : TextEncoding::cp437;
    carried = bytes.size() - whole.size();
    std::memmove(buffer.get(), buffer.get() + whole.size(), carried);
  }
}

}  // namespace

TextFileReader::TextFileReader(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)) {}

TextFileReader::~TextFileReader() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool TextFileReader::open(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  if (!S_ISREG(status.st_mode)) {
    whole_ = read_text_file(name);
    return whole_.has_value();
  }
  descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) return false;
  capacity_ = block_size_;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  return true;
}

bool TextFileReader::next(std::string_view& piece) {
  if (whole_) return next_from_whole(piece);
  if (ended_) return false;
  if (!fill()) return finish(End::read_error);
  const long long offset = read_offset_ - static_cast<long long>(end_of_data_ - begin_);
  const std::string_view bytes = take_lines();
  if (bytes.empty()) return finish(End::file_end);
  if (encoding_ == Known::not_yet) {
    const std::size_t ascii = ascii_length(bytes);
    if (ascii < bytes.size() && !decide_encoding(offset + static_cast<long long>(ascii)))
      return finish(End::read_error);
  }
  if (encoding_ != Known::utf8) {
    piece = bytes;
    return true;
  }
  missing_character_ = utf8_lines_to_cp437(bytes, decoded_);
  piece = decoded_;
  if (missing_character_ == 0) return true;
  finish(End::missing_character);
  return !piece.empty();
}

TextEncoding TextFileReader::encoding() {
  if (whole_) return whole_->encoding;
  // Everything delivered so far is ASCII, so the rest decides.
  if (encoding_ == Known::not_yet && (!file_read_ || begin_ < end_of_data_))
    decide_encoding(read_offset_ - static_cast<long long>(end_of_data_ - begin_));
  return encoding_ == Known::utf8 ? TextEncoding::utf8 : TextEncoding::cp437;
}

bool TextFileReader::next_from_whole(std::string_view& piece) {
  if (ended_) return false;
  ended_ = true;
  if (whole_->stop_line != 0) {
    end_ = End::missing_character;
    missing_character_ = whole_->stop_character;
  }
  piece = whole_->text;
  return !piece.empty();
}

// Reads on until the bytes not yet delivered hold a line feed or the file has
// ended; false on a read error.
bool TextFileReader::fill() {
  std::memmove(buffer_.get(), buffer_.get() + begin_, end_of_data_ - begin_);
  end_of_data_ -= begin_;
  begin_ = 0;
  while (!file_read_ && last_feed_ == nullptr) {
    if (end_of_data_ == capacity_) grow();
    const long long got =
        read_at(descriptor_, buffer_.get() + end_of_data_, capacity_ - end_of_data_, read_offset_);
    if (got < 0) return false;
    if (got == 0) file_read_ = true;
    last_feed_ = static_cast<const char*>(
        memrchr(buffer_.get() + end_of_data_, '\n', static_cast<std::size_t>(got)));
    end_of_data_ += static_cast<std::size_t>(got);
    read_offset_ += got;
  }
  return true;
}

// The whole lines read and not yet delivered; at the end of the file, the
// last line without a line feed too.
std::string_view TextFileReader::take_lines() {
  const char* start = buffer_.get() + begin_;
  const char* stop = last_feed_ ? last_feed_ + 1 : buffer_.get() + end_of_data_;
  last_feed_ = nullptr;
  begin_ = static_cast<std::size_t>(stop - buffer_.get());
  return {start, stop};
}

// A line longer than the buffer: twice the room, the bytes kept.
void TextFileReader::grow() {
  auto larger = std::make_unique_for_overwrite<char[]>(2 * capacity_);
  std::memcpy(larger.get(), buffer_.get(), end_of_data_);
  buffer_ = std::move(larger);
  capacity_ *= 2;
}

bool TextFileReader::decide_encoding(long long offset) {
  const auto encoding = encoding_from(descriptor_, offset, block_size_);
  if (!encoding) return false;
  encoding_ = *encoding == TextEncoding::utf8 ? Known::utf8 : Known::cp437;
  return true;
}

bool TextFileReader::finish(End end) {
  ended_ = true;
  end_ = end;
  return false;
}

}  // namespace voq
