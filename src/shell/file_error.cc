// Reasons for file errors, in the system's words.
#include "shell/file_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace voq {
namespace {

// Why the file cannot be read: opened without waiting, so a FIFO does not
// hold things up, and a folder is named as one.
std::string unreadable_reason(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  const int file = open(name.c_str(), O_RDONLY | O_NONBLOCK);
  if (file < 0) return std::strerror(errno);
  close(file);
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  return "the file cannot be read";
}

}  // namespace

std::string cannot_read(const std::string& name) {
  return "cannot read " + name + ": " + unreadable_reason(name);
}

std::string cannot_write(const std::string& name, int error_number) {
  return "cannot write " + name + ": " + std::strerror(error_number);
}

}  // namespace voq
