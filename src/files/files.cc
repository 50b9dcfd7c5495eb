// Whole-file reading and writing, the write going through a temporary file
// that is renamed over the target.
#include "files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "screen/console.h"
#include "text/cp437.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

// The file a name leads to through any symbolic links, or the errno why it
// leads nowhere. A name that does not exist (yet) leads to itself.
struct Resolved {
  std::string path;
  int error = 0;
};
Resolved resolved_target(std::string path) {
  constexpr int most_links = 40;  // as the system's own lookups allow
  for (int link = 0; link < most_links; ++link) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {path, errno == ENOENT ? 0 : errno};
    if (!S_ISLNK(status.st_mode)) return {path, 0};
    std::error_code error;
    const fs::path next = fs::read_symlink(path, error);
    if (error) return {path, error.value()};
    path = next.is_absolute() ? next.string() : (fs::path(path).parent_path() / next).string();
  }
  return {path, ELOOP};
}

std::string folder_of(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

mode_t mode_for_new_files() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool has_no_write_permission(const struct stat& status) {
  return (status.st_mode & 0222) == 0;
}

bool can_open_for_writing(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

// Writes the text with each line feed as carriage return and line feed. The
// lines go out through a piece of bounded size (a line longer than it goes
// whole), so a large text is not copied whole a second time.
bool write_with_crlf_line_ends(FileReplacement& file, std::string_view text) {
  constexpr std::size_t piece_size = 1 << 20;
  std::string piece;
  piece.reserve(std::min(piece_size, 2 * text.size()) + 2);
  while (!text.empty()) {
    const std::size_t feed = std::min(text.find('\n'), text.size());
    piece.append(text.substr(0, feed));
    if (feed < text.size()) piece += "\r\n";
    text.remove_prefix(std::min(feed + 1, text.size()));
    if (piece.size() < piece_size && !text.empty()) continue;
    if (!file.write(piece)) return false;
    piece.clear();
  }
  return true;
}

// The previous version of an existing file, kept as NAME.bak with the same
// mode (a private file keeps a private backup); true when there is none.
bool keep_backup(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return true;
  const auto bytes = read_bytes(name);
  return bytes && !replace_file(name + ".bak", *bytes, status.st_mode & 07777);
}

// File names are UTF-8; the screen shows code page 437.
void show_cannot_create(Console& console, const std::string& name) {
  console.new_line();
  console.write_text("The file " + utf8_to_cp437(name) + " cannot be created.");
  hit_any_key(console);
}

}  // namespace

std::optional<std::string> read_bytes(const std::string& name) {
  // A directory opens as a stream that reads as empty; it is no file to read.
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return std::nullopt;
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> read_file(const std::string& name) {
  auto text = read_bytes(name);
  if (text) std::erase(*text, '\r');
  return text;
}

BoundedRead read_bounded(const std::string& name, std::size_t limit) {
  const int descriptor =
      name == "-" ? ::dup(STDIN_FILENO) : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return {std::nullopt, std::strerror(errno)};
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return {std::nullopt, std::strerror(EISDIR)};
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const int error = errno;
      ::close(descriptor);
      return {std::nullopt, std::strerror(error)};
    }
    if (count == 0) break;
    if (bytes.size() + static_cast<std::size_t>(count) > limit) {
      ::close(descriptor);
      return {std::nullopt, "too large (more than " + std::to_string(limit >> 20) + " MB)"};
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  return {std::move(bytes), {}};
}

FileReplacement::FileReplacement(const std::string& name, std::optional<unsigned> mode) {
  // A device or a pipe (/dev/stdout too) has no folder entry to replace: it
  // is opened by its name, and a pipe without a reader fails at once.
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) {
      fail(EISDIR);
      return;
    }
    descriptor_ = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (descriptor_ < 0) fail(errno);
    if (descriptor_ >= 0) ::fcntl(descriptor_, F_SETFL, 0);
    return;
  }
  const Resolved target = resolved_target(name);
  if (target.error != 0) {
    fail(target.error);
    return;
  }
  target_ = target.path;
  if (::stat(target_.c_str(), &status) != 0) {
    const int error = errno;
    if (error != ENOENT) {
      fail(error);
      return;
    }
    open_replacement(target_, mode.value_or(mode_for_new_files()));
  } else if (has_no_write_permission(status) || !can_open_for_writing(target_)) {
    fail(EACCES);
  } else {
    open_replacement(target_, mode.value_or(status.st_mode & 07777));
  }
}

// A short name, so that any name the folder can hold can be replaced.
void FileReplacement::open_replacement(const std::string& target, unsigned mode) {
  std::string pattern = folder_of(target) + "/.voq-XXXXXX";
  descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);  // not handed to programs started
  if (descriptor_ < 0) {
    fail(errno);
    return;
  }
  temporary_ = pattern;
  if (::fchmod(descriptor_, static_cast<mode_t>(mode)) != 0) fail(errno);
}

FileReplacement::~FileReplacement() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool FileReplacement::fail(int error_number) {
  if (reason_.empty()) reason_ = std::strerror(error_number);
  return false;
}

bool FileReplacement::write(std::string_view bytes) {
  if (!reason_.empty() || descriptor_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return fail(errno);
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

bool FileReplacement::commit() {
  if (!reason_.empty() || descriptor_ < 0) return false;
  if (!temporary_.empty() && ::fsync(descriptor_) != 0) return fail(errno);
  const int closed = ::close(descriptor_);
  descriptor_ = -1;
  if (closed != 0) return fail(errno);
  if (temporary_.empty()) return true;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
  temporary_.clear();
  return true;
}

int ReplacementStream::Buffer::overflow(int character) {
  if (sync() != 0) return traits_type::eof();
  if (character != traits_type::eof()) {
    *pptr() = static_cast<char>(character);
    pbump(1);
  }
  return traits_type::not_eof(character);
}

int ReplacementStream::Buffer::sync() {
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(bytes, bytes + sizeof bytes);
  return file.write(pending) ? 0 : -1;
}

std::optional<std::string> replace_file(const std::string& name, std::string_view bytes,
                                        std::optional<unsigned> mode) {
  FileReplacement file(name, mode);
  if (file.write(bytes) && file.commit()) return std::nullopt;
  return file.reason();
}

bool write_file(Console& console, const std::string& name, std::string_view text) {
  FileReplacement file(name);
  if (file.reason().empty() && !keep_backup(name)) {
    show_cannot_create(console, name + ".bak");
    return false;
  }
  if (write_with_crlf_line_ends(file, text) && file.commit()) return true;
  show_cannot_create(console, name);
  return false;
}

void fail_writes_past_size_limit() {
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace voq
