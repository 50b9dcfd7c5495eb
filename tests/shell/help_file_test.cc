// Where Help finds its file, and what it reads from it.
#include "shell/help_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/scratch_directory.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

// An installed tree under the scratch folder: prefix/bin/voq and
// prefix/share/voq/voqshell.hlp.
struct InstalledTree {
  ScratchDirectory folder{"help_file"};
  fs::path program = fs::current_path() / "prefix" / "bin" / "voq";
  fs::path installed_help = fs::current_path() / "prefix" / "share" / "voq" / help_file_name;
  InstalledTree() {
    fs::create_directories(program.parent_path());
    fs::create_directories(installed_help.parent_path());
    make_file(installed_help, "installed");
  }
};

TEST(HelpFile, TheCurrentFolderComesFirstThenTheInstalledFile) {
  InstalledTree tree;
  EXPECT_EQ(find_help_file(tree.program),
            fs::path(tree.program.parent_path() / ".." / "share" / "voq" / help_file_name));
  make_file(help_file_name, "here");
  EXPECT_EQ(find_help_file(tree.program), fs::path(help_file_name));
  fs::remove(help_file_name);
  fs::remove(tree.installed_help);
  EXPECT_FALSE(find_help_file(tree.program).has_value());
  EXPECT_FALSE(find_help_file({}).has_value());
}

// Reading a FIFO would wait for a writer that never comes.
TEST(HelpFile, OnlyARegularFileIsOpened) {
  InstalledTree tree;
  ASSERT_EQ(mkfifo(help_file_name, 0600), 0);
  EXPECT_EQ(fs::canonical(*find_help_file(tree.program)), fs::canonical(tree.installed_help));
  EXPECT_FALSE(read_help_text().has_value());  // the test binary has no installed help
  fs::remove(help_file_name);
  fs::create_directory(help_file_name);
  EXPECT_FALSE(read_help_text().has_value());
}

TEST(HelpFile, AUtf8HelpFileIsShownInCodePage437) {
  ScratchDirectory folder("help_file");
  make_file(help_file_name, "caf\xC3\xA9 \xE2\x82\xAC\r\n");
  EXPECT_EQ(read_help_text(), "caf\x82 ?\n");
  make_file(help_file_name, "caf\x82\r\n");
  EXPECT_EQ(read_help_text(), "caf\x82\n");
}

}  // namespace
}  // namespace voq
