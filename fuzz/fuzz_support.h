// What the fuzz targets share: a scratch folder of their own for the files
// the code under test reads and writes, and keys taken from the input.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/terminal_io.h"

namespace voq::fuzz {

// Stops the run with a finding: libFuzzer keeps the input that caused it.
[[noreturn]] inline void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// A folder of this process's own, made current once, so that files written
// by the code under test never mix with anything else: inside the folder
// VOQ_FUZZ_SCRATCH names (scripts/fuzz puts it in memory, since every save
// syncs its file), else in /tmp.
inline void enter_scratch_folder() {
  static const bool entered = [] {
    const char* parent = std::getenv("VOQ_FUZZ_SCRATCH");
    std::string pattern = std::string(parent ? parent : "/tmp") + "/voq-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) finding("no scratch folder");
    return true;
  }();
  (void)entered;
}

inline void put_file(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string file_bytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Keys straight from the input bytes; an extended key is a 0 and its scan
// code, as the keyboard gives them. Ends the session when the bytes run out.
class InputKeys : public KeySource {
 public:
  explicit InputKeys(std::string_view bytes) : bytes_(bytes) {}
  int read_char() override {
    if (next_ == bytes_.size()) throw EndOfInput{};
    return static_cast<unsigned char>(bytes_[next_++]);
  }

 private:
  std::string_view bytes_;
  std::size_t next_ = 0;
};

}  // namespace voq::fuzz
