// The command interpreter and the print program, played by small scripts
// that record how they were started.
#include "process/system_interpreter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/plain_console.h"
#include "screen/terminal_io.h"
#include "support/scratch_directory.h"

namespace voq {
namespace {

namespace fs = std::filesystem;

// Runs the print spooler and the command interpreter against small shell scripts written to a
// scratch directory and chosen through environment variables. Each script records its arguments
// and any input in a file beside it, which the test reads back after the call. What the user would
// see collects in a transcript, and this display logs suspend and resume in order, showing when
// the terminal is handed over. The fixture clears the variables that choose the programs before
// each test and restores them afterwards.
class HandOverDisplay : public Display {
 public:
  void show(const ScreenImage&, int, int) override {}
  void suspend() override { events += "suspend "; }
  void resume() override { events += "resume "; }
  std::string events;
};

// Each test works in a directory of its own, made current while it runs, with
// the environment settings it changes put back afterwards.
class SystemPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"COMSPEC", "SHELL", "VOQ_PRINT", "PATH"}) {
      // A variable that was not set is kept as nullopt, so that TearDown unsets it again instead
      // of leaving it set to an empty text.
      const char* value = getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // PATH is saved but stays set, since programs given by bare name are looked up through it.
    for (const char* name : {"COMSPEC", "SHELL", "VOQ_PRINT"}) unsetenv(name);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  // A program that writes its arguments, one a line, and whether its input
  // had anything, to a file named for it; then exits with the status.
  std::string make_recorder(const std::string& name, int status = 0, const std::string& says = "") {
    const fs::path path = directory_.path() / name;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // anything runs it. Each run truncates the record, which therefore describes the latest start
    // only. The text in says is a printf format, so a backslash and n in it print a line end.
    std::ofstream(path) << "#!/bin/sh\n"
                        << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << path.string()
                        << ".argv'\n"
                        << "if read -r line; then echo input >> '" << path.string()
                        << ".argv'; fi\n"
                        << "printf '" << says << "'\n"
                        << "exit " << status << "\n";
    // A newly written file has no execute permission, and the script is started directly by its
    // path.
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }
  // A record that does not exist also reads as an empty text, so an empty result alone does not
  // prove that the program ran.
  static std::string recorded(const std::string& program) {
    std::ifstream file(program + ".argv");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Holds exactly one key, enough for one "Hit any key" prompt; a test can then see whether it was
  // consumed.
  std::istringstream keys_{"k"};
  std::ostringstream transcript_;
  // Built on the two streams above, which must be declared first so that they exist before it and
  // outlive it.
  PlainConsole console_{keys_, transcript_, false};
  HandOverDisplay display_;

 private:
  ScratchDirectory directory_{"system_programs"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SystemPrograms, PrintHandsTheFileNameOverAsOneArgumentThatNoShellReads) {
  const std::string printer = make_recorder("printer");
  // The setting is split at blanks and extra blanks are dropped: this one gives the program and
  // the arguments "-d" and "lab". The file name follows as one last argument, whatever blanks it
  // contains.
  setenv("VOQ_PRINT", (printer + "  -d  lab ").c_str(), 1);
  SystemPrintSpooler spooler(true);
  // A shell reading the first two names would run touch and create a file in the current
  // directory, which the checks at the end look for.
  for (std::string name : {"a;touch pwned.rul", "$(touch pwned).rul", "two words.rul"}) {
    EXPECT_TRUE(spooler.print_file(console_, name)) << name;
    EXPECT_EQ(recorded(printer), "-d\nlab\n" + name + "\n") << name;
  }
  // A name that looks like an option reaches the program as a path.
  EXPECT_TRUE(spooler.print_file(console_, "-x.rul"));
  // The "./" in front keeps the leading minus from being read as an option and still names the
  // same file.
  EXPECT_EQ(recorded(printer), "-d\nlab\n./-x.rul\n");
  EXPECT_FALSE(fs::exists("pwned.rul"));
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_EQ(transcript_.str(), "");
}

TEST_F(SystemPrograms, PrintWithoutASettingUsesLp) {
  const std::string lp = make_recorder("lp");
  // The scratch directory is the current one; putting it first in PATH makes the recorder win over
  // an installed lp.
  setenv("PATH", (fs::current_path().string() + ":" + getenv("PATH")).c_str(), 1);
  SystemPrintSpooler spooler(false);
  EXPECT_TRUE(spooler.print_file(console_, "flu.rul"));
  EXPECT_EQ(recorded(lp), "flu.rul\n");
}

TEST_F(SystemPrograms, APrintErrorStaysOnTheScreenUntilAKey) {
  setenv("VOQ_PRINT", make_recorder("printer", 1, "printer on fire\\n").c_str(), 1);
  SystemPrintSpooler spooler(false);
  EXPECT_FALSE(spooler.print_file(console_, "flu.rul"));
  // The printer's own output ends its line, and the message starts with another line end, which
  // leaves a blank line between them.
  EXPECT_EQ(transcript_.str(), "printer on fire\n\nThe print program " +
                                   (fs::current_path() / "printer").string() +
                                   " reported an error.\n\n   Hit any key to continue.");
  // The prompt took the only key, so the stream is now at its end.
  EXPECT_EQ(keys_.get(), std::char_traits<char>::eof());
}

TEST_F(SystemPrograms, APrintProgramThatCannotStartIsSaidAndFails) {
  setenv("VOQ_PRINT", "no-such-print-program -q", 1);
  SystemPrintSpooler spooler(true);
  EXPECT_FALSE(spooler.print_file(console_, "flu.rul"));
  // The message names the program alone, without the "-q" from the setting.
  EXPECT_EQ(transcript_.str(),
            "\nThe print program no-such-print-program cannot be started.\n\n"
            "   Hit any key to continue.");
}

TEST_F(SystemPrograms, TheInterpreterIsComspecElseShellElseBinSh) {
  const std::string comspec = make_recorder("comspec");
  const std::string shell = make_recorder("shell");
  setenv("SHELL", shell.c_str(), 1);
  setenv("COMSPEC", comspec.c_str(), 1);
  // One interpreter serves all three runs although the environment changes between them, so the
  // choice is made at each run and not when the object is built.
  SystemCommandInterpreter interpreter(display_, true);
  EXPECT_TRUE(interpreter.run_command(console_, "echo a;b"));
  EXPECT_EQ(recorded(comspec), "-c\necho a;b\n");
  setenv("COMSPEC", "", 1);
  EXPECT_TRUE(interpreter.run_command(console_, "dir"));
  EXPECT_EQ(recorded(shell), "-c\ndir\n");
  unsetenv("COMSPEC");
  unsetenv("SHELL");
  EXPECT_TRUE(interpreter.run_command(console_, "touch by-sh"));
  // /bin/sh keeps no record, so the file it creates is the proof that it ran.
  EXPECT_TRUE(fs::exists("by-sh"));
  EXPECT_EQ(display_.events, "");
}

TEST_F(SystemPrograms, TheEmptyTextStartsTheInterpreterForTheUser) {
  // The recorder exits with 3 and run_command still returns true: the result says that the
  // interpreter started, not how it ended.
  const std::string comspec = make_recorder("comspec", 3);
  setenv("COMSPEC", comspec.c_str(), 1);
  SystemCommandInterpreter scripted(display_, true);
  EXPECT_TRUE(scripted.run_command(console_, ""));
  EXPECT_EQ(transcript_.str(), "\nType EXIT to return from DOS\n\n");
  // No arguments, and in scripted mode nothing to read.
  EXPECT_EQ(recorded(comspec), "");
  EXPECT_EQ(display_.events, "");

  // On the terminal it would read the terminal: a program that reads nothing.
  setenv("COMSPEC", "true", 1);
  SystemCommandInterpreter on_terminal(display_, false);
  EXPECT_TRUE(on_terminal.run_command(console_, ""));
  // The display has to let go of the terminal before the program runs and take it back after it
  // ends, even when the program does nothing.
  EXPECT_EQ(display_.events, "suspend resume ");
}

TEST_F(SystemPrograms, AnInterpreterThatCannotStartFails) {
  setenv("COMSPEC", "/no/such/interpreter", 1);
  // Both modes have to report the failure, since only the second hands over the terminal.
  for (bool scripted : {true, false}) {
    SystemCommandInterpreter interpreter(display_, scripted);
    EXPECT_FALSE(interpreter.run_command(console_, "dir")) << scripted;
  }
  // This file exists but has no execute permission, so finding the path is not enough for a start.
  fs::path not_executable = fs::current_path() / "plain";
  std::ofstream(not_executable) << "echo no\n";
  setenv("COMSPEC", not_executable.c_str(), 1);
  SystemCommandInterpreter interpreter(display_, true);
  EXPECT_FALSE(interpreter.run_command(console_, "dir"));
}

}  // namespace
}  // namespace voq
