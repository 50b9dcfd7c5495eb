// Whole-file reading and writing. Files are open only for one read or write.
#pragma once
#include <cstddef>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace voq {

class Console;

// The whole file as stored; empty when it cannot be opened or read, or is a
// directory (no message).
std::optional<std::string> read_bytes(const std::string& name);
// The whole file with its carriage returns removed; empty when the file
// cannot be opened or read (no message).
std::optional<std::string> read_file(const std::string& name);

// A whole input of a batch command, read as it stands, up to a bound far
// above any real file of its kind, so an endless input (/dev/zero) ends.
struct BoundedRead {
  std::optional<std::string> bytes;  // empty when it cannot be read or is too large
  std::string reason;                // why not: the system's reason, or "too large"
};
constexpr std::size_t largest_input_file = std::size_t{64} << 20;
// The name "-" reads standard input.
BoundedRead read_bounded(const std::string& name, std::size_t limit = largest_input_file);

// The new content of a file, written to a temporary file of a unique name
// made in the folder of the file, which commit renames over the file, so a
// failure at any point leaves the old content as it was. A symbolic link is
// written through to the file it names; the replacement keeps the mode of
// the file it replaces, and an existing file that cannot be opened for
// writing, or has no write permission at all, is not replaced. A target that
// exists and is no regular file (a device, a pipe) is written in place.
class FileReplacement {
 public:
  // The mode, when given, is that of the new content whatever was there.
  explicit FileReplacement(const std::string& name, std::optional<unsigned> mode = std::nullopt);
  ~FileReplacement();  // without a commit, removes the temporary file it made
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False from the first failure on; what was written before stays aside.
  bool write(std::string_view bytes);
  // Puts the new content in place; false when that or any write failed.
  bool commit();
  // The system's reason for the first failure; empty while there is none.
  const std::string& reason() const { return reason_; }

 private:
  bool fail(int error_number);
  void open_replacement(const std::string& target, unsigned mode);
  std::string target_;     // the file that gets the new content
  std::string temporary_;  // empty when writing in place
  int descriptor_ = -1;
  std::string reason_;
};

// An output stream into a FileReplacement; the replacement's write reports
// its failures.
class ReplacementStream : public std::ostream {
 public:
  explicit ReplacementStream(FileReplacement& file) : std::ostream(&buffer_), buffer_(file) {}

 private:
  struct Buffer : std::streambuf {
    explicit Buffer(FileReplacement& file) : file(file) { setp(bytes, bytes + sizeof bytes); }
    int overflow(int character) override;
    int sync() override;
    FileReplacement& file;
    char bytes[1 << 14];
  };
  Buffer buffer_;
};

// The file's bytes replaced through a FileReplacement; the reason when not.
std::optional<std::string> replace_file(const std::string& name, std::string_view bytes,
                                        std::optional<unsigned> mode = std::nullopt);

// Writes the text with each line feed as carriage return and line feed
// through a FileReplacement. An existing file is kept first as NAME.bak (one
// generation, written the same way), so no save loses a stored file. When
// either cannot be written, says so in the current window naming that file,
// waits for a key, and returns false; the old file is then as it was. Console
// reads pass through (screen/console.h).
bool write_file(Console& console, const std::string& name, std::string_view text);

// Makes a write beyond the file-size limit fail like a full disk instead of
// ending the program (SIGXFSZ ignored).
void fail_writes_past_size_limit();

}  // namespace voq
