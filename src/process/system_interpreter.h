// The operating system's command interpreter and print program. Both are
// started directly with their arguments; no command line is put together for
// a shell to read.
#pragma once
#include <string>
#include <string_view>

#include "process/command_interpreter.h"

namespace voq {

class Display;

// The interpreter is the program named by COMSPEC, else SHELL, else /bin/sh,
// started as INTERPRETER -c TEXT (the text converted to UTF-8). The empty text
// starts it for the user to type commands. It runs in a full-screen window of
// attribute 7 that is removed afterwards. On the terminal the display is
// handed to it while it runs; in scripted mode nothing is handed over, its
// input is /dev/null and its output goes to our standard error.
class SystemCommandInterpreter : public CommandInterpreter {
 public:
  SystemCommandInterpreter(Display& display, bool scripted);
  // False when the interpreter cannot be started; its exit status does not count.
  bool run_command(Console& console, std::string_view text) override;

 private:
  Display& display_;
  bool scripted_;
};

// The print program and its arguments are VOQ_PRINT split at blanks (default
// lp); the file name follows as one argument of its own. The program reads
// /dev/null and its output is collected: in scripted mode it is copied to our
// standard error. When the program cannot be started or ends with an error,
// its output and a line saying so stay in a full-screen window until a key is
// pressed.
class SystemPrintSpooler : public PrintSpooler {
 public:
  explicit SystemPrintSpooler(bool scripted);
  bool print_file(Console& console, const std::string& file_name) override;

 private:
  bool scripted_;
};

}  // namespace voq
