// The rule network as an indented tree from each hypothesis down to its
// terminal nodes, for a terminal.
#pragma once
#include <string>

#include "tools/node_certainties.h"
#include "tools/rule_model.h"

namespace voq {

enum class TreeLines { box_drawing, ascii };

// Whether the terminal takes UTF-8, from the locale of the environment.
TreeLines terminal_tree_lines();

// The tree (UTF-8): under each node the rules that conclude it, in the
// engine's order, and under each rule its premises. A simple rule and its
// premise share a line, "[simple 0.7 r] NOT premise"; an AND or OR rule is a
// line "[AND 0.8 n]" with its two premises under it; a formula rule shows its
// formula. A node whose rules were shown once is marked "(see above)" after
// that, a node met again below itself "(cycle)" and neither is followed
// again. A node a hundred nodes below its hypothesis is marked "(its rules
// lie too deep to show)" instead of indenting further. With certainties each node shows its own, or
// "[none]".
std::string rule_tree(const RuleModel& model, TreeLines lines,
                      const NodeCertainties* certainties = nullptr);

}  // namespace voq
