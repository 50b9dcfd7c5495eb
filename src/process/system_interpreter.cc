// Starting the command interpreter and the print program, with their
// standard streams chosen here and their exit awaited.
#include "process/system_interpreter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "process/process.h"
#include "screen/console.h"
#include "screen/terminal_io.h"
#include "text/cp437.h"
#include "text/text_lines.h"

namespace voq {
namespace {

// The window a command runs in; no dialogue uses this number.
constexpr int command_window = 127;
// How much of the print program's output is kept to show on an error.
constexpr std::size_t kept_output = 16 * 1024;

struct ProgramRun {
  bool started = false;
  bool succeeded = false;  // ended by itself with exit status 0
  std::string output;      // collected output, when it was collected
};

bool ended_well(pid_t child) {
  return wait_for_exit(child) == 0;
}

// Keyboard signals reach every program on the terminal; while the user's
// program runs they are its business, as with system().
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~KeyboardSignalsIgnored() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

class NullInput {
 public:
  NullInput() : descriptor_(open("/dev/null", O_RDONLY | O_CLOEXEC)) {}
  ~NullInput() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  NullInput(const NullInput&) = delete;
  NullInput& operator=(const NullInput&) = delete;
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

ProgramRun run_program(const std::vector<std::string>& arguments, const ChildSetUp& set_up) {
  KeyboardSignalsIgnored ignored;
  const auto child = start_program(arguments, set_up);
  if (!child) return {};
  return {true, ended_well(*child), {}};
}

void keep_tail(std::string& output, std::string_view more) {
  output += more;
  if (output.size() > kept_output) output.erase(0, output.size() - kept_output);
}

std::string read_all(int descriptor) {
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return output;
    keep_tail(output, std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}

// Runs the program with /dev/null as input and collects what it writes on
// either output stream.
ProgramRun run_collecting(const std::vector<std::string>& arguments) {
  NullInput null_input;
  int output_pipe[2];
  if (pipe2(output_pipe, O_CLOEXEC) != 0) return {};
  const auto child =
      start_program(arguments, {null_input.descriptor(), output_pipe[1], output_pipe[1], {}});
  close(output_pipe[1]);
  ProgramRun run;
  run.output = read_all(output_pipe[0]);
  close(output_pipe[0]);
  if (!child) return run;
  run.started = true;
  run.succeeded = ended_well(*child);
  return run;
}

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string interpreter_program() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    std::string program = environment_value(name);
    if (!program.empty()) return program;
  }
  return "/bin/sh";
}

std::vector<std::string> interpreter_arguments(std::string_view text) {
  std::vector<std::string> arguments{interpreter_program()};
  if (text.empty()) return arguments;
  arguments.push_back("-c");
  arguments.push_back(cp437_to_utf8(text));
  return arguments;
}

std::vector<std::string> split_at_blanks(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find(' '), text.size());
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return words;
}

std::vector<std::string> print_arguments(const std::string& file_name) {
  std::vector<std::string> arguments = split_at_blanks(environment_value("VOQ_PRINT"));
  if (arguments.empty()) arguments.push_back("lp");
  // A name that begins with "-" would be read as an option of the print
  // program; as a path of the current directory it is only a name.
  arguments.push_back(file_name.starts_with('-') ? "./" + file_name : file_name);
  return arguments;
}

void make_command_window(Console& console) {
  console.make_window(command_window, normal_attribute, 0, "", 0, 0, screen_rows, screen_columns);
}

constexpr std::string_view exit_hint = "Type EXIT to return from DOS";

void write_exit_hint(Console& console) {
  console.new_line();
  console.write_text(exit_hint);
  console.new_line();
  console.new_line();
}

// The program's output as lines of the window, in code page 437.
void write_output(Console& console, std::string_view output) {
  for (std::string_view line : text_lines(output)) {
    console.write_text(utf8_to_cp437(line));
    console.new_line();
  }
}

void show_print_failure(Console& console, const ProgramRun& run, const std::string& program) {
  make_command_window(console);
  write_output(console, run.output);
  console.new_line();
  const std::string what = run.started ? " reported an error." : " cannot be started.";
  console.write_text("The print program " + utf8_to_cp437(program) + what);
  hit_any_key(console);
  console.remove_window();
}

}  // namespace

SystemCommandInterpreter::SystemCommandInterpreter(Display& display, bool scripted)
    : display_(display), scripted_(scripted) {}

bool SystemCommandInterpreter::run_command(Console& console, std::string_view text) {
  make_command_window(console);
  if (text.empty()) write_exit_hint(console);
  const auto arguments = interpreter_arguments(text);
  bool started = false;
  if (scripted_) {
    NullInput null_input;
    started = run_program(arguments, {null_input.descriptor(), STDERR_FILENO, -1, {}}).started;
  } else {
    display_.suspend();
    // The window is not on the terminal now; the hint must be.
    if (text.empty()) std::printf("\n%s\n\n", std::string(exit_hint).c_str());
    std::fflush(stdout);
    started = run_program(arguments, {}).started;
    display_.resume();
  }
  console.remove_window();
  return started;
}

SystemPrintSpooler::SystemPrintSpooler(bool scripted) : scripted_(scripted) {}

bool SystemPrintSpooler::print_file(Console& console, const std::string& file_name) {
  const auto arguments = print_arguments(file_name);
  const ProgramRun run = run_collecting(arguments);
  if (scripted_) std::fwrite(run.output.data(), 1, run.output.size(), stderr);
  if (run.succeeded) return true;
  show_print_failure(console, run, arguments.front());
  return false;
}

}  // namespace voq
