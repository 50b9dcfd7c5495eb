// Whole-file reading and writing: line ends, whole files, and a write that
// fails without touching what was there.
#include "files/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "screen/plain_console.h"
#include "support/scratch_directory.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, made current while it runs.
class Files : public ::testing::Test {
 protected:
  // Goes through file_bytes and not read_file, because read_file drops carriage returns and these
  // tests have to see them on disk.
  static std::string bytes_of(const std::string& name) { return file_bytes(name); }
  // Writes through a plain console; what it showed goes to shown.
  bool written(const std::string& name, std::string_view text) {
    // A failed write shows a message and asks for a key; this one character answers it, so the
    // same helper serves successes and failures.
    std::istringstream keys("x");
    std::ostringstream output;
    PlainConsole console(keys, output);
    const bool ok = write_file(console, name, text);
    // Assigned, not appended: shown holds the output of the latest call alone, which the tests
    // that write several times depend on.
    shown = output.str();
    return ok;
  }
  std::string shown;

 private:
  // GoogleTest builds a new fixture object for each test, so the relative names below never meet
  // files left by another test.
  ScratchDirectory directory_{"files"};
};

// Lists everything in the current directory, folders and dot files included, so a leftover helper
// file makes a comparison fail. Sorting is needed because directory_iterator promises no order; by
// bytes "." comes before the letters.
std::vector<std::string> folder_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Files, ReadsTheWholeFileWithoutItsCarriageReturns) {
  // A carriage return goes wherever it stands, not just before a line feed: "a\rb\r\n" becomes
  // "ab\n". The binary case gives its lengths, 5 and 4, because its first byte is zero and would
  // otherwise end the string at once.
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
    // read_file gives an optional, and an empty optional does not equal "". The "empty" case
    // therefore demands a text that is present and has no characters, which keeps an empty file
    // apart from a failed read.
    EXPECT_EQ(read_file("in.txt"), c.text) << c.name;
  }
}

TEST_F(Files, ReadingAFileThatCannotBeOpenedFailsSilently) {
  EXPECT_FALSE(read_file("missing.rul").has_value());
  // A directory exists under its name but has no bytes to give, so it must end like a missing
  // file, in an empty optional.
  fs::create_directory("folder.rul");
  EXPECT_FALSE(read_file("folder.rul").has_value());
}

TEST_F(Files, WritesEachLineFeedAsCarriageReturnAndLineFeedOverAnOldFile) {
  make_file("out.rul", "an older and longer content\r\n");
  // The old content is longer than the new one, so a write that did not drop it would leave a tail
  // behind. The last line has no line feed and gets no line end added.
  EXPECT_TRUE(written("out.rul", "a\nb\n\nc"));
  EXPECT_EQ(bytes_of("out.rul"), "a\r\nb\r\n\r\nc");
  EXPECT_EQ(shown, "");
  // The old content moves to the .bak name, and no other helper file may remain after a success.
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"out.rul", "out.rul.bak"}));
}

// Writes may grow files to at most this many bytes while it lives; a write
// beyond fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Past RLIMIT_FSIZE the system sends SIGXFSZ, which ends a process by default, so this has to
    // come before the limit takes hold.
    fail_writes_past_size_limit();
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Starting from the previous values keeps the hard limit as it was. Only the soft limit goes
    // down, and an unprivileged process may raise that again up to the hard one, which the
    // destructor needs.
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit belongs to the whole process. Without this reset, later tests in the same run could
  // not write files such as the one of 70,003 bytes.
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }

 private:
  rlimit previous_{};
};

TEST_F(Files, AFailedWriteNamesTheFileAndLeavesTheOldOneAndOnlyItsOwnFiles) {
  make_file("kept.rul", "old\r\n");
  fs::create_directory("kept.rul.voq-tmp");  // names a failed write once removed
  make_file(".voq-tmp", "");
  // Set only after the files above are made. The 5 bytes of the old file still fit under 64, so
  // its backup can be written, while the new text comes to 1,002 bytes with its carriage return
  // and cannot.
  const FileSizeLimit limit(64);
  EXPECT_FALSE(written("kept.rul", std::string(1000, 'x') + "\n"));
  EXPECT_EQ(bytes_of("kept.rul"), "old\r\n");
  EXPECT_EQ(shown, "\nThe file kept.rul cannot be created.\n\n   Hit any key to continue.");
  // The backup is there although the write failed, so it is made before the new content is
  // complete. The two entries with voq-tmp in their names existed before the call and must survive
  // it: a failed write clears away just what it made itself.
  EXPECT_EQ(folder_names(),
            (std::vector<std::string>{".voq-tmp", "kept.rul", "kept.rul.bak", "kept.rul.voq-tmp"}));
}

TEST_F(Files, ReplacingAFileKeepsThePreviousVersionAsBackup) {
  EXPECT_TRUE(written("set.rul", "first\n"));
  // With no file to replace there is nothing to keep, so the first write makes no backup.
  EXPECT_FALSE(fs::exists("set.rul.bak"));
  EXPECT_TRUE(written("set.rul", "second\n"));
  EXPECT_EQ(bytes_of("set.rul.bak"), "first\r\n");
  EXPECT_TRUE(written("set.rul", "third\n"));
  // One earlier version is kept: the third write puts "second" over the "first" that the backup
  // held until then.
  EXPECT_EQ(bytes_of("set.rul.bak"), "second\r\n");
  EXPECT_EQ(bytes_of("set.rul"), "third\r\n");
}

TEST_F(Files, AReplacementKeepsTheModeOfTheFileItReplaces) {
  make_file("shared.rul", "old\r\n");
  // Under the common umask of 022 a new file would get 0644, so 0640 afterwards shows that the
  // mode was carried over and not just set by default.
  fs::permissions("shared.rul", static_cast<fs::perms>(0640));
  EXPECT_TRUE(written("shared.rul", "new\n"));
  EXPECT_EQ(fs::status("shared.rul").permissions(), static_cast<fs::perms>(0640));
  EXPECT_EQ(fs::status("shared.rul.bak").permissions(), static_cast<fs::perms>(0640));
}

TEST_F(Files, AReadOnlyFileIsNotReplaced) {
  make_file("locked.rul", "old\r\n");
  fs::permissions("locked.rul", static_cast<fs::perms>(0444));
  // A rename over this file would succeed, since that needs write permission on the directory
  // alone; the refusal has to come from the file's own mode.
  EXPECT_FALSE(written("locked.rul", "new\n"));
  EXPECT_EQ(bytes_of("locked.rul"), "old\r\n");
  EXPECT_NE(shown.find("The file locked.rul cannot be created."), std::string::npos);
  // No backup appears either: a refused write leaves the directory as it was.
  EXPECT_EQ(folder_names(), std::vector<std::string>{"locked.rul"});
}

TEST_F(Files, ASymbolicLinkIsWrittenThroughToItsFile) {
  fs::create_directory("real");
  make_file("real/set.rul", "old\r\n");
  fs::create_symlink("real/set.rul", "link.rul");
  fs::create_symlink("nowhere.rul", "dangling.rul");
  // The link stays a link and the file behind it gets the new text, but the backup takes its name
  // from the link and lies beside it, not in real/.
  EXPECT_TRUE(written("link.rul", "new\n"));
  EXPECT_TRUE(fs::is_symlink("link.rul"));
  EXPECT_EQ(bytes_of("real/set.rul"), "new\r\n");
  EXPECT_EQ(bytes_of("link.rul.bak"), "old\r\n");
  // A link to a file that does not exist yet is followed as well, and the write creates its
  // target.
  EXPECT_TRUE(written("dangling.rul", "made\n"));
  EXPECT_EQ(bytes_of("nowhere.rul"), "made\r\n");
}

TEST_F(Files, NamesThatLeadNowhereFailWithTheMessage) {
  // A link may be made before its target exists, which is what lets these two point at each other.
  fs::create_symlink("loop_b.rul", "loop_a.rul");
  fs::create_symlink("loop_a.rul", "loop_b.rul");
  fs::create_directory("folder.rul");
  for (const std::string& name :
       std::vector<std::string>{"loop_a.rul", "folder.rul", std::string(300, 'n') + ".rul"}) {
    // The three names fail for different reasons: a chain of links without an end, a directory,
    // and 304 bytes where common file systems allow 255 in one name.
    EXPECT_FALSE(written(name, "x\n")) << name;
    EXPECT_NE(shown.find("cannot be created."), std::string::npos) << name;
  }
  EXPECT_TRUE(fs::is_directory("folder.rul"));
}

TEST_F(Files, TheLongestNameTheFolderHoldsCanBeSaved) {
  // The name uses up the whole limit, so a helper file named by adding a suffix to it would not
  // fit; with .voq-tmp it would take 263 bytes. The save must not depend on such a name.
  const std::string name = std::string(251, 'n') + ".rul";  // 255 bytes
  EXPECT_TRUE(written(name, "x\n"));
  EXPECT_EQ(bytes_of(name), "x\r\n");
}

TEST_F(Files, ADeviceIsWrittenInPlaceAndAFullOneFails) {
  // replace_file returns an empty optional for success and the system's error text for failure. A
  // device has to be opened and written, because putting a new file under its name would remove
  // the device.
  EXPECT_EQ(replace_file("/dev/null", "x"), std::nullopt);
  // On Linux /dev/full refuses each write with ENOSPC, a full disk without filling one.
  EXPECT_EQ(replace_file("/dev/full", "x"), std::optional<std::string>(std::strerror(ENOSPC)));
}

TEST_F(Files, ABoundedReadEndsAtTheBoundAndNamesWhatStoppedIt) {
  make_file("small", "abc\r\n");
  // The carriage return stays in the result, unlike with read_file.
  EXPECT_EQ(read_bounded("small").bytes, "abc\r\n");
  fs::create_directory("folder");
  const struct {
    const char* name;
    std::string reason;
  } cases[] = {
      {"/dev/zero", "too large (more than 1 MB)"},
      {"folder", std::strerror(EISDIR)},
      {"missing", std::strerror(ENOENT)},
  };
  for (const auto& c : cases) {
    // The bound is 1,048,576 bytes. /dev/zero never ends and reports no useful size, so the read
    // must count what it gets and stop by itself.
    const BoundedRead read = read_bounded(c.name, 1 << 20);
    EXPECT_FALSE(read.bytes.has_value()) << c.name;
    EXPECT_EQ(read.reason, c.reason) << c.name;
  }
}

TEST_F(Files, TheFailureMessageShowsTheNameInTheScreensCharacters) {
  // File names are UTF-8; the screen shows code page 437, where é is 130.
  EXPECT_FALSE(written("no folder/caf\xc3\xa9.rul", "x\n"));
  // The folder does not exist, so the write fails. In the message the two UTF-8 bytes C3 A9 have
  // become the single byte 82 hex, which is 130.
  EXPECT_NE(shown.find("The file no folder/caf\x82.rul cannot be created."), std::string::npos)
      << shown;
}

}  // namespace
}  // namespace voq
