// Options, help texts and the parse callbacks of the three tools.
#include "tools/tool_cli.h"

#include <iostream>
#include <map>
#include <memory>

#include "tools/tool_commands.h"

namespace voq {
namespace {

void add_check(CLI::App& app, std::function<int()>& program) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* check = app.add_subcommand(
      "check",
      "Find the mistakes of rule files without running them; one FILE:LINE: error|warning: "
      "message line per finding (exit status 0 no error, 1 errors, 2 a file cannot be read)");
  check->add_option("RULES", options->files, "The rule files (.rul)")->required();
  check->add_flag("--json", options->json, "The findings as one JSON array");
  check->final_callback([&program, options] {
    program = [options] { return check_command(*options, std::cout, std::cerr); };
  });
}

void add_answers_option(CLI::App& command, NetworkOptions& options) {
  command.add_option("--answers", options.answers_file,
                     "Run the consultation with these answers (TEXT<TAB>ANSWER lines, as for "
                     "voq consult) and show every node's certainty")
      ->type_name("FILE");
}

void add_graph(CLI::App& app, std::function<int()>& program) {
  auto options = std::make_shared<NetworkOptions>();
  CLI::App* graph = app.add_subcommand(
      "graph",
      "The rule network in the Graphviz DOT language on standard output (draw it with "
      "dot -Tsvg)");
  graph->add_option("RULES", options->rules_file, "The rule file (.rul)")->required();
  add_answers_option(*graph, *options);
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
  const std::map<std::string, LinesChoice> choices = {{"auto", LinesChoice::from_locale},
                                                      {"box", LinesChoice::box_drawing},
                                                      {"ascii", LinesChoice::ascii}};
  tree->add_option("--lines", options->lines,
                   "Branches in box-drawing characters or ASCII; auto (the default) takes "
                   "box-drawing when the locale is UTF-8")
      ->transform(CLI::CheckedTransformer(choices))
      ->type_name("auto|box|ascii");
  tree->final_callback([&program, options] {
    program = [options] { return tree_command(*options, std::cout, std::cerr); };
  });
}

}  // namespace

void add_tool_commands(CLI::App& app, std::function<int()>& program) {
  add_check(app, program);
  add_graph(app, program);
  add_tree(app, program);
}

}  // namespace voq
