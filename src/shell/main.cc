// The voq program: the shell on the terminal, or the same shell in scripted
// mode with keys from a file and screen snapshots as output.
#include <CLI/CLI.hpp>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <variant>

#include "kb/knowledge_base.h"
#include "runtime/console.h"
#include "runtime/curses_terminal.h"
#include "runtime/fatal_error.h"
#include "runtime/key_script.h"
#include "runtime/screen_console.h"
#include "runtime/snapshot_display.h"
#include "runtime/system_interpreter.h"
#include "shell/consult_command.h"
#include "shell/dispatch.h"
#include "shell/main_loop.h"
#include "tools/tool_cli.h"

namespace voq {
namespace {

// Exit statuses.
constexpr int ended_from_menu = 0;
constexpr int fatal_error_status = 1;
constexpr int usage_error = 2;
constexpr int keys_exhausted = 3;

struct ShellOptions {
  std::string keys_file;     // empty: the terminal
  std::string screens_file;  // empty or "-": standard output
  bool attributes = false;
};

void show_fatal_error(const FatalError& fault) {
  std::cerr << "Error " << fault.number() << ": " << fault.what() << "\nProgram interrupted\n";
}

// Runs the main loop to its end and gives the exit status. finish is called
// first whatever the end, so the terminal is given back before a fatal
// error's message is written.
int run_shell(Services& services, const std::function<void()>& finish) {
  try {
    main_goal(services);
    finish();
    return ended_from_menu;
  } catch (const EndOfInput&) {
    finish();
    return keys_exhausted;
  } catch (const FatalError& fault) {
    finish();
    show_fatal_error(fault);
    return fatal_error_status;
  } catch (const std::bad_alloc&) {
    finish();
    show_fatal_error(FatalError(out_of_memory, "Not enough memory"));
    return fatal_error_status;
  }
}

int run_on_terminal() {
  KnowledgeBase kb;
  CursesTerminal terminal;
  ScreenConsole console(terminal, terminal);
  SystemCommandInterpreter interpreter(terminal, false);
  SystemPrintSpooler spooler(false);
  Services services{kb, console, interpreter, spooler};
  return run_shell(services, [&terminal] { terminal.shutdown(); });
}

std::optional<std::string> script_text(const std::string& keys_file) {
  if (keys_file == "-")
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  std::ifstream file(keys_file, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return text;
}

// The whole script is read and checked before the program starts, so a bad
// script runs nothing.
int run_scripted(const ShellOptions& options) {
  const auto text = script_text(options.keys_file);
  if (!text) {
    std::cerr << "voq: cannot read the key script " << options.keys_file << "\n";
    return usage_error;
  }
  auto parsed = parse_key_script(*text);
  if (const auto* error = std::get_if<KeyScriptError>(&parsed)) {
    std::cerr << "voq: " << options.keys_file << ", line " << error->line << ": " << error->message
              << "\n";
    return usage_error;
  }
  std::ofstream screens_file;
  const bool to_standard_output = options.screens_file.empty() || options.screens_file == "-";
  if (!to_standard_output) {
    screens_file.open(options.screens_file, std::ios::binary | std::ios::trunc);
    if (!screens_file) {
      std::cerr << "voq: cannot write the screens to " << options.screens_file << "\n";
      return usage_error;
    }
  }
  SnapshotDisplay display(to_standard_output ? std::cout : screens_file, options.attributes);
  ScriptKeySource keys(std::move(std::get<KeyScript>(parsed)), display);
  ScreenConsole console(keys, display);
  KnowledgeBase kb;
  SystemCommandInterpreter interpreter(display, true);
  SystemPrintSpooler spooler(true);
  Services services{kb, console, interpreter, spooler};
  return run_shell(services, [&] {
    console.show();
    display.write_final();
  });
}

void add_shell_options(CLI::App& app, ShellOptions& options) {
  CLI::Option* keys =
      app.add_option("--keys", options.keys_file,
                     "Run without a terminal, taking the key presses from FILE (- for standard "
                     "input)")
          ->type_name("FILE");
  app.add_option("--screens", options.screens_file,
                 "With --keys: write the screen snapshots to OUT (- or absent: standard output)")
      ->type_name("OUT")
      ->needs(keys);
  app.add_flag("--attrs", options.attributes,
               "With --keys: add the attributes of each screen to its snapshot")
      ->needs(keys);
}

// `voq consult RULES.rul ...`: a consultation answered from a file.
void add_consult_command(CLI::App& app, std::function<int()>& program) {
  static ConsultOptions options;
  CLI::App* consult = app.add_subcommand(
      "consult", "Run a rule set without the screen: results as HYPOTHESIS<TAB>CERTAINTY lines");
  consult->add_option("RULES", options.rules_file, "The rule file (.rul)")->required();
  consult->add_option("--answers", options.answers_file,
                      "Answers, one TEXT<TAB>ANSWER a line; $name answers a formula variable")
      ->type_name("FILE");
  consult->add_option("--record", options.record_file,
                      "Write every answer used, in the answers format, in the order asked")
      ->type_name("FILE");
  consult->add_option("--expect", options.expect_file,
                      "Compare with the expected HYPOTHESIS<TAB>CERTAINTY lines; print the "
                      "differences (exit status 5 when there are any)")
      ->type_name("FILE");
  consult->add_flag("--json", options.json,
                    "One JSON document: results, answers used and the infer_summary trace");
  consult->final_callback([&program] {
    program = [] { return consult_command(options, std::cin, std::cout, std::cerr); };
  });
}

// `voq test DIR`: every NAME.rul with NAME.answers and NAME.expect.
void add_test_command(CLI::App& app, std::function<int()>& program) {
  static std::string folder;
  CLI::App* test = app.add_subcommand(
      "test", "Run every NAME.rul of DIR that has NAME.answers and NAME.expect; ok/FAIL per case");
  test->add_option("DIR", folder, "The folder of cases")->required();
  test->final_callback([&program] {
    program = [] { return test_command(folder, std::cout, std::cerr); };
  });
}

}  // namespace
}  // namespace voq

int main(int argc, char** argv) {
  using namespace voq;
  CLI::App app{"VOQ -- Expert System Development Shell"};
  app.set_version_flag("--version", std::string("voq ") + VOQ_VERSION);
  ShellOptions options;
  add_shell_options(app, options);
  // What the command line asks for. A subcommand (voq consult, voq test)
  // registers itself on app here and replaces this in its parse callback.
  std::function<int()> program = [&options] {
    return options.keys_file.empty() ? run_on_terminal() : run_scripted(options);
  };
  add_consult_command(app, program);
  add_test_command(app, program);
  add_tool_commands(app, program);
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : usage_error;
  }
  try {
    return program();
  } catch (const FatalError& fault) {  // the terminal could not be used
    show_fatal_error(fault);
    return fatal_error_status;
  }
}
