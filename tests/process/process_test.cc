// Starting programs: what they are started with, and what cannot start.
#include "process/process.h"

#include <gtest/gtest.h>

#include <csignal>

namespace voq {
namespace {

// Starts real shell commands through start_program and judges them by how they end. This helper
// returns the exit status, nothing when a signal ended the program, and -1000 when it did not
// start, a value no exit status can have. The shell snippets do their own checking and exit with 0
// on success.
std::optional<int> exit_status_of(const std::vector<std::string>& arguments,
                                  const ChildSetUp& set_up = {}) {
  const auto child = start_program(arguments, set_up);
  if (!child) return -1000;
  return wait_for_exit(*child);
}

TEST(StartProgram, PassesArgumentsAsTheyStandAndStartsInTheFolderGiven) {
  EXPECT_EQ(exit_status_of({"sh", "-c", "exit 3"}), 3);
  // The word after the script becomes $0, so the text under test is $1; it matches only if its
  // blank and semicolon arrive intact in one argument.
  EXPECT_EQ(exit_status_of({"sh", "-c", "[ \"$1\" = 'a b;c' ]", "sh", "a b;c"}), 0);
  EXPECT_EQ(exit_status_of({"sh", "-c", "[ \"$(pwd)\" = / ]"}, {-1, -1, -1, "/"}), 0);
}

TEST(StartProgram, GivesTheProgramTheKeyboardSignalsThatWeIgnore) {
  struct sigaction ignore {};
  struct sigaction previous {};
  // An ignored signal stays ignored across exec, so unless start_program resets it the shell would
  // survive its own kill and exit with 0.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &previous);
  const auto status = exit_status_of({"sh", "-c", "kill -INT $$; exit 0"});
  sigaction(SIGINT, &previous, nullptr);
  EXPECT_FALSE(status.has_value()) << "the program ended by itself with " << *status;
}

TEST(StartProgram, FailsForAProgramOrFolderThatIsNotThere) {
  // A failed exec happens in the child, yet it has to be reported by start_program itself and not
  // as an exit status.
  EXPECT_FALSE(start_program({"voq-no-such-program"}).has_value());
  EXPECT_FALSE(start_program({"sh", "-c", "exit 0"}, {-1, -1, -1, "/voq-no-such-folder"}));
  EXPECT_FALSE(start_program({}).has_value());
}

}  // namespace
}  // namespace voq
