// The knowledge engineer's commands: `voq check` reports the mistakes of rule
// files compiler style, `voq graph` draws the rule network in DOT and
// `voq tree` prints it as an indented tree.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace voq {

// Exit statuses of the three commands.
constexpr int tool_succeeded = 0;
constexpr int tool_found_error =
    1;  // check: an error found; graph, tree: the rule set cannot be shown
constexpr int tool_usage_error = 2;  // wrong arguments or a file that cannot be read

struct CheckOptions {
  std::vector<std::string> files;
  bool json = false;
};

// One line per finding, "FILE:LINE: error|warning: message", file by file
// in the order given and by line within a file; with json the same findings
// as one JSON array. Files that cannot be read are named on messages, and
// the others are still checked.
int check_command(const CheckOptions& options, std::ostream& out, std::ostream& messages);

enum class LinesChoice { from_locale, box_drawing, ascii };

struct NetworkOptions {
  std::string rules_file;
  std::string answers_file;                      // empty: no consultation, no certainties
  LinesChoice lines = LinesChoice::from_locale;  // the tree's branches
};

int graph_command(const NetworkOptions& options, std::ostream& out, std::ostream& messages);
int tree_command(const NetworkOptions& options, std::ostream& out, std::ostream& messages);

}  // namespace voq
