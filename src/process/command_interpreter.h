// The operating system's command interpreter and print spooler, behind small
// interfaces so that tests can stand in for them.
#pragma once
#include <string>
#include <string_view>

namespace voq {

class Console;

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // Runs the text with the interpreter in a full-screen window of attribute
  // 7, then restores the screen. The empty text gives the user an interactive
  // interpreter. False when the interpreter cannot be started.
  virtual bool run_command(Console& console, std::string_view text) = 0;
};

class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;
  // Hands the file, as one argument of its own, to the print program. False
  // when it cannot be started or reports an error.
  virtual bool print_file(Console& console, const std::string& file_name) = 0;
};

}  // namespace voq
