// Whole-file reading and writing: line ends, whole files, and a write that
// fails without touching what was there.
#include "runtime/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "runtime/plain_console.h"
#include "support/scratch_directory.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, made current while it runs.
class Files : public ::testing::Test {
 protected:
  static std::string bytes_of(const std::string& name) { return file_bytes(name); }
  // Writes through a plain console; what it showed goes to shown.
  bool written(const std::string& name, std::string_view text) {
    std::istringstream keys("x");
    std::ostringstream output;
    PlainConsole console(keys, output);
    const bool ok = write_file(console, name, text);
    shown = output.str();
    return ok;
  }
  std::string shown;

 private:
  ScratchDirectory directory_{"files"};
};

TEST_F(Files, ReadsTheWholeFileWithoutItsCarriageReturns) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"CR LF line ends", "a\r\nb\r\n", "a\nb\n"},
      {"LF line ends", "a\nb", "a\nb"},
      {"a carriage return inside a line", "a\rb\r\n", "ab\n"},
      {"empty", "", ""},
      {"binary bytes", std::string("\0\x01\xff\r\n", 5), std::string("\0\x01\xff\n", 4)},
      {"longer than 65,374 bytes", std::string(70000, 'x') + "end",
       std::string(70000, 'x') + "end"},
  };
  for (const auto& c : cases) {
    make_file("in.txt", c.bytes);
    EXPECT_EQ(read_file("in.txt"), c.text) << c.name;
  }
}

TEST_F(Files, ReadingAFileThatCannotBeOpenedFailsSilently) {
  EXPECT_FALSE(read_file("missing.rul").has_value());
  fs::create_directory("folder.rul");
  EXPECT_FALSE(read_file("folder.rul").has_value());
}

TEST_F(Files, WritesEachLineFeedAsCarriageReturnAndLineFeedOverAnOldFile) {
  make_file("out.rul", "an older and longer content\r\n");
  EXPECT_TRUE(written("out.rul", "a\nb\n\nc"));
  EXPECT_EQ(bytes_of("out.rul"), "a\r\nb\r\n\r\nc");
  EXPECT_EQ(shown, "");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(Files, AFailedWriteNamesTheFileAndLeavesTheOldOneAlone) {
  make_file("kept.rul", "old\r\n");
  fs::create_directory("kept.rul.voq-tmp");  // no temporary file can be made beside it
  EXPECT_FALSE(written("kept.rul", "new\n"));
  EXPECT_EQ(bytes_of("kept.rul"), "old\r\n");
  EXPECT_EQ(shown, "\nThe file kept.rul cannot be created.\n\n   Hit any key to continue.");
}

TEST_F(Files, TheFailureMessageShowsTheNameInTheScreensCharacters) {
  // File names are UTF-8; the screen shows code page 437, where é is 130.
  EXPECT_FALSE(written("no folder/caf\xc3\xa9.rul", "x\n"));
  EXPECT_NE(shown.find("The file no folder/caf\x82.rul cannot be created."), std::string::npos)
      << shown;
}

}  // namespace
}  // namespace voq
