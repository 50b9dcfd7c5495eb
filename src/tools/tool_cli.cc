// Options, help texts and the parse callbacks of the three tools.
#include "tools/tool_cli.h"

#include <iostream>
#include <memory>

#include "tools/tool_commands.h"

namespace voq {
namespace {

// Registers the subcommands check, graph and tree and binds their options to shared option
// structs. Parsing fills a struct, and the final callback of the subcommand given then stores in
// program a closure that runs the command with it. No command runs during the parse: the caller
// invokes program afterwards and gets the exit status from it. The callbacks hold program by
// reference, so it must stay alive until parsing is over.
void add_check(CLI::App& app, std::function<int()>& program) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* check = app.add_subcommand(
      "check", "Find the mistakes of rule files without running them, one FILE:LINE: line each");
  check->footer(
      "Each finding is a line FILE:LINE: error|warning: message, in file order.\n"
      "Exit status: 0 no error (warnings allowed), 1 an error, 2 wrong arguments or a file that "
      "cannot be read.");
  check->add_option("RULES", options->files, "The rule files (.rul)")->required();
  check->add_flag("--json", options->json, "The findings as one JSON array");
  check->final_callback([&program, options] {
    program = [options] { return check_command(*options, std::cout, std::cerr); };
  });
}

// The option writes straight into options when the command line is parsed, so the struct must live
// until then; the callers' callbacks keep it alive through their shared pointers.
void add_answers_option(CLI::App& command, NetworkOptions& options) {
  command
      .add_option("--answers", options.answers_file,
                  "Run the consultation with these answers (TEXT<TAB>ANSWER lines, as for "
                  "voq consult) and show every node's certainty")
      ->type_name("FILE");
}

constexpr const char* network_statuses =
    "Exit status: 0 done, 1 the rule file stops at a malformed line or the consultation with the "
    "answers cannot run to its end, 2 wrong arguments or a file that cannot be read.";

void add_graph(CLI::App& app, std::function<int()>& program) {
  auto options = std::make_shared<NetworkOptions>();
  CLI::App* graph = app.add_subcommand(
      "graph",
      "The rule network in the Graphviz DOT language on standard output (draw it with "
      "dot -Tsvg)");
  graph->add_option("RULES", options->rules_file, "The rule file (.rul)")->required();
  add_answers_option(*graph, *options);
  graph->footer(network_statuses);
  // The outer callback shares ownership of the options, and the closure put in program takes its
  // own share, so program stays usable even after the app is gone.
  graph->final_callback([&program, options] {
    program = [options] { return graph_command(*options, std::cout, std::cerr); };
  });
}

void add_tree(CLI::App& app, std::function<int()>& program) {
  auto options = std::make_shared<NetworkOptions>();
  CLI::App* tree = app.add_subcommand(
      "tree", "The rule network as an indented tree from each hypothesis down to its terminals");
  tree->add_option("RULES", options->rules_file, "The rule file (.rul)")->required();
  add_answers_option(*tree, *options);
  tree->footer(network_statuses);
  // The choice is parsed as text and held by a shared pointer, because the option is bound to it
  // and the parse happens after this function has returned.
  auto lines = std::make_shared<std::string>("auto");
  tree->add_option("--lines", *lines,
                   "Branches in box-drawing characters or ASCII; auto (the default) takes "
                   "box-drawing when the locale is UTF-8")
      ->check(CLI::IsMember({"auto", "box", "ascii"}))
      ->type_name("WHICH");
  tree->final_callback([&program, options, lines] {
    // The membership check admits just three words, so whatever is neither box nor ascii here is
    // auto, and the locale is then asked when the tree is drawn.
    options->lines = *lines == "box"     ? LinesChoice::box_drawing
                     : *lines == "ascii" ? LinesChoice::ascii
                                         : LinesChoice::from_locale;
    program = [options] { return tree_command(*options, std::cout, std::cerr); };
  });
}

}  // namespace

// When none of the three subcommands is given, program keeps the value it came with.
void add_tool_commands(CLI::App& app, std::function<int()>& program) {
  add_check(app, program);
  add_graph(app, program);
  add_tree(app, program);
}

}  // namespace voq
