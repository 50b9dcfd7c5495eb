// The voq program: the shell on the terminal, or the same shell in scripted
// mode with keys from a file and screen snapshots as output, or one of the
// subcommands that work without the screen.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>

#include "files/files.h"
#include "kb/knowledge_base.h"
#include "process/system_interpreter.h"
#include "screen/console.h"
#include "screen/fatal_error.h"
#include "screen/screen_console.h"
#include "shell/consult_command.h"
#include "shell/file_error.h"
#include "shell/main_loop.h"
#include "shell/services.h"
#include "terminal/curses_terminal.h"
#include "terminal/key_script.h"
#include "terminal/snapshot_display.h"
#include "tools/tool_cli.h"
#include "web/serve_module.h"

namespace voq {
namespace {

// Exit statuses.
constexpr int ended_from_menu = 0;
constexpr int fatal_error_status = 1;
constexpr int usage_error = 2;
constexpr int keys_exhausted = 3;

struct ShellOptions {
  std::string rule_file;     // empty: start with an empty knowledge base
  std::string keys_file;     // empty: the terminal
  std::string screens_file;  // empty or "-": standard output
  bool attributes = false;
};

void show_fatal_error(const FatalError& fault) {
  std::cerr << "Error " << fault.number() << ": " << fault.what() << "\nProgram interrupted\n";
}

// Calls the function when it goes out of scope, however the scope is left.
class AtScopeEnd {
 public:
  explicit AtScopeEnd(const std::function<void()>& call) : call_(call) {}
  ~AtScopeEnd() { call_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  const std::function<void()>& call_;
};

// Runs the main loop to its end and gives the exit status. finish is called
// whatever the end, so the terminal is given back before main shows a fatal
// error; running out of memory in the loop is such an error.
int run_shell(Services& services, const std::string& rule_file,
              const std::function<void()>& finish) {
  const AtScopeEnd finishing(finish);
  try {
    main_goal(services, rule_file);
    return ended_from_menu;
  } catch (const EndOfInput&) {
    return keys_exhausted;
  } catch (const std::bad_alloc&) {
    throw FatalError(out_of_memory, "Not enough memory");
  }
}

// write_out is called after the last snapshot, however the run ends.
int run_script(KeyScript script, std::ostream& screens, const ShellOptions& options,
               const std::function<void()>& write_out) {
  SnapshotDisplay display(screens, options.attributes);
  ScriptKeySource keys(std::move(script), display);
  ScreenConsole console(keys, display);
  KnowledgeBase kb;
  SystemCommandInterpreter interpreter(display, true);
  SystemPrintSpooler spooler(true);
  Services services{kb, console, interpreter, spooler};
  return run_shell(services, options.rule_file, [&] {
    console.show();
    display.write_final();
    write_out();
  });
}

int run_on_terminal(const ShellOptions& options) {
  KnowledgeBase kb;
  CursesTerminal terminal;
  ScreenConsole console(terminal, terminal);
  SystemCommandInterpreter interpreter(terminal, false);
  SystemPrintSpooler spooler(false);
  Services services{kb, console, interpreter, spooler};
  return run_shell(services, options.rule_file, [&terminal] { terminal.shutdown(); });
}

// The whole script is read and checked before the program starts, so a bad
// script runs nothing. It is read with a bound, so an endless one ends.
int run_scripted(const ShellOptions& options) {
  const BoundedRead text = read_bounded(options.keys_file);
  if (!text.bytes) {
    std::cerr << "voq: cannot read " << options.keys_file << ": " << text.reason << "\n";
    return usage_error;
  }
  auto parsed = parse_key_script(*text.bytes);
  if (const auto* error = std::get_if<KeyScriptError>(&parsed)) {
    std::cerr << "voq: " << options.keys_file << ", line " << error->line << ": " << error->message
              << "\n";
    return usage_error;
  }
  const bool to_standard_output = options.screens_file.empty() || options.screens_file == "-";
  std::optional<FileReplacement> screens_file;
  if (!to_standard_output) screens_file.emplace(options.screens_file);
  if (screens_file && !screens_file->reason().empty()) {
    std::cerr << "voq: cannot write " << options.screens_file << ": " << screens_file->reason()
              << "\n";
    return usage_error;
  }
  std::optional<ReplacementStream> screens_stream;
  if (screens_file) screens_stream.emplace(*screens_file);
  std::ostream& screens = screens_stream ? *screens_stream : std::cout;
  // The snapshots are the session's result: one that cannot be written
  // fails the run.
  bool written = false;
  const auto write_out = [&] {
    written = screens.flush() && (!screens_file || screens_file->commit());
    if (written) return;
    if (screens_file)
      std::cerr << "voq: cannot write " << options.screens_file << ": " << screens_file->reason()
                << "\n";
    else
      std::cerr << "voq: cannot write the screens to standard output\n";
  };
  const int status =
      run_script(std::move(std::get<KeyScript>(parsed)), screens, options, write_out);
  return written ? status : fatal_error_status;
}

// The shell itself, once the rule file named at the start is known to be
// there: a file that cannot be read is an error before the screen opens.
int run_shell_program(const ShellOptions& options) {
  std::error_code error;
  if (!options.rule_file.empty() && !std::filesystem::is_regular_file(options.rule_file, error)) {
    std::cerr << "voq: " << cannot_read(options.rule_file) << "\n";
    return usage_error;
  }
  return options.keys_file.empty() ? run_on_terminal(options) : run_scripted(options);
}

void add_shell_options(CLI::App& app, ShellOptions& options) {
  app.add_option("RULES.rul", options.rule_file, "Start with this rule set loaded")->type_name("");
  CLI::Option* keys = app.add_option("--keys", options.keys_file,
                                     "Run without a terminal, taking the key presses from FILE "
                                     "(- for standard input)")
                          ->type_name("FILE");
  app.add_option("--screens", options.screens_file,
                 "With --keys: write the screen snapshots to OUT (- or absent: standard output)")
      ->type_name("OUT")
      ->needs(keys);
  app.add_flag("--attrs", options.attributes,
               "With --keys: add the attributes of each screen to its snapshot")
      ->needs(keys);
  app.footer(
      "Exit status: 0 ended from the menu, 1 a fatal error, 2 a usage error or a rule\n"
      "file that cannot be read, 3 the key script ran out (--keys).\n"
      "Run 'voq COMMAND --help' for a subcommand; 'man voq' tells the whole story.");
}

// Loading and consulting work on several threads, and the C library gives
// each thread that allocates a heap of its own. What one thread frees stays
// in its heap, out of reach of the others: a large load had kept a tenth of
// its peak memory that way. Two heaps serve, the first thread's and one the
// others share, as the threads allocate little once they have started. A
// MALLOC_ARENA_MAX that the user set holds.
void limit_heaps() {
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, 2);
}

// A consultation can write tens of megabytes of results and warnings. Into
// a pipe of the usual 64 KB it waits for the reader at every pipeful; a
// pipe of a megabyte lets the reader take the output in fewer, larger reads.
// Where the system gives no larger pipe, the output goes as it would.
void widen_output_pipes() {
  constexpr int pipe_size = 1 << 20;
  for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISFIFO(status.st_mode)) continue;
    if (fcntl(descriptor, F_GETPIPE_SZ) < pipe_size) fcntl(descriptor, F_SETPIPE_SZ, pipe_size);
  }
}

// `voq consult RULES.rul ...`: a consultation answered from a file.
void add_consult_command(CLI::App& app, std::function<int()>& program) {
  static ConsultOptions options;
  CLI::App* consult = app.add_subcommand(
      "consult", "Run a rule set without the screen, with --explain how each result came about");
  consult->add_option("RULES.rul", options.rules_file, "The rule file")->required()->type_name("");
  consult
      ->add_option("--answers", options.answers_file,
                   "Answers, one TEXT<TAB>ANSWER a line; $name answers a formula variable")
      ->type_name("FILE");
  consult
      ->add_option("--record", options.record_file,
                   "Write every answer used, in the answers format, in the order asked")
      ->type_name("FILE");
  consult
      ->add_option("--expect", options.expect_file,
                   "Compare with the expected HYPOTHESIS<TAB>CERTAINTY lines and print the "
                   "differences")
      ->type_name("FILE");
  consult->add_flag("--json", options.json,
                    "One JSON document: results, answers used, the infer_summary trace and, "
                    "with --expect, the differences");
  consult->add_flag("--explain", options.explain,
                    "After the results, how each hypothesis got its certainty or why it got "
                    "none: every implication applied, its premises down to the answers, the "
                    "factors, the contributions and their combination step by step (in the "
                    "JSON document as \"explanation\")");
  consult->footer(
      "The results are one HYPOTHESIS<TAB>CERTAINTY line each.\n"
      "FILE may be - for standard input (standard output for --record).\n"
      "Exit status: 0 done, 1 a malformed rule file, a circular rule set or a refused\n"
      "answer, 2 a file that cannot be read or wrong arguments, 4 standard input ended\n"
      "at an open question, 5 the results differ from --expect.");
  consult->final_callback([&program] {
    options.left_to_exit = true;
    program = [] {
      widen_output_pipes();
      return consult_command(options, std::cin, std::cout, std::cerr);
    };
  });
}

// `voq test DIR`: every NAME.rul with NAME.answers and NAME.expect.
void add_test_command(CLI::App& app, std::function<int()>& program) {
  static std::string folder;
  CLI::App* test = app.add_subcommand(
      "test", "Run the cases of DIR, each a NAME.rul with NAME.answers and NAME.expect");
  test->add_option("DIR", folder, "The folder of cases")->required()->type_name("");
  test->footer("Exit status: 0 every case passed, 1 a case failed, 2 no folder or no case.");
  test->final_callback(
      [&program] { program = [] { return test_command(folder, std::cout, std::cerr); }; });
}

// `voq serve RULES.rul`: the consultation as web pages.
void add_serve_command(CLI::App& app, std::function<int()>& program) {
  static ServeOptions options;
  CLI::App* serve = app.add_subcommand(
      "serve", "Serve a consultation of the rule set as web pages until Ctrl-C or SIGTERM");
  serve->add_option("RULES.rul", options.rules_file, "The rule file")->required()->type_name("");
  serve->add_option("--port", options.port, "The port to listen on, 0 for any free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535))
      ->type_name("N");
  serve->add_option("--host", options.host, "The address to listen on")
      ->capture_default_str()
      ->type_name("ADDR");
  serve->footer(
      "Exit status: 0 stopped by Ctrl-C or SIGTERM, 1 a malformed rule file or an\n"
      "address that cannot be listened on, 2 a file that cannot be read or wrong arguments.");
  serve->final_callback(
      [&program] { program = [] { return serve_through_module(options, std::cout, std::cerr); }; });
}

// The subcommands, in the order --help lists them. Each adds itself to the
// command line and, when chosen, sets the program to run: a new subcommand
// is its function and one row here.
using AddSubcommand = void (*)(CLI::App&, std::function<int()>&);
constexpr AddSubcommand subcommands[] = {add_consult_command, add_test_command, add_tool_commands,
                                         add_serve_command};

// --help: each option with its argument, then its description wrapped to
// fit 80 columns; no type or requirement badges.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() { column_width(description_column); }

  std::string make_option_opts(const CLI::Option* option) const override {
    if (!option->nonpositional() || option->get_type_size() == 0) return {};
    return " " + option->get_type_name();
  }
  std::string make_option_desc(const CLI::Option* option) const override {
    return wrapped(option->get_description());
  }
  std::string make_subcommand(const CLI::App* command) const override {
    std::stringstream out;
    CLI::detail::format_help(out, command->get_name(), wrapped(command->get_description()),
                             description_column);
    return out.str();
  }

 private:
  static constexpr std::size_t description_column = 22;
  static constexpr std::size_t line_width = 80;

  // Words in lines that end before the right margin, joined by line feeds.
  static std::string wrapped(const std::string& text) {
    std::istringstream words(text);
    std::string out, line;
    for (std::string word; words >> word;) {
      if (!line.empty() && description_column + line.size() + 1 + word.size() >= line_width) {
        out += line + "\n";
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
  }
};

// A usage error: "voq: " and what is wrong, then the one-line usage of the
// command that was being read.
int report_usage_error(const CLI::App& app, const HelpFormatter& formatter,
                       const CLI::ParseError& error) {
  const CLI::App* command = &app;
  std::string name = app.get_name();
  while (!command->get_subcommands().empty()) {
    command = command->get_subcommands().front();
    name += " " + command->get_name();
  }
  std::cerr << "voq: " << error.what() << "\n" << formatter.make_usage(command, name) << std::flush;
  return usage_error;
}

}  // namespace
}  // namespace voq

int main(int argc, char** argv) {
  using namespace voq;
  limit_heaps();
  CLI::App app{"VOQ -- Expert System Development Shell", "voq"};
  const auto formatter = std::make_shared<HelpFormatter>();
  app.formatter(formatter);
  app.set_version_flag("--version", std::string("voq ") + VOQ_VERSION);
  ShellOptions options;
  add_shell_options(app, options);
  // What the command line asks for; a chosen subcommand replaces it.
  std::function<int()> program = [&options] { return run_shell_program(options); };
  for (AddSubcommand add : subcommands) add(app, program);
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() != 0) return report_usage_error(app, *formatter, error);
    return app.exit(error);  // --help and --version
  }
  fail_writes_past_size_limit();
  try {
    return program();
  } catch (const FatalError& fault) {  // the one place a fatal error is caught
    show_fatal_error(fault);
    return fatal_error_status;
  } catch (const std::bad_alloc&) {  // before or after a session or batch command
    std::cerr << "voq: not enough memory\n";
    return fatal_error_status;
  }
}
