// The rule network as a picture: a Graphviz DOT text.
#pragma once
#include <string>

#include "tools/node_certainties.h"
#include "tools/rule_model.h"

namespace voq {

// The DOT text (UTF-8) of the network, evidence flowing left to right:
// terminal nodes as rounded boxes, intermediate conclusions as ellipses,
// hypotheses as double boxes, premises that nothing can give a certainty
// dashed; an AND or OR rule is a small junction node between its premises
// and its conclusion, a formula premise a note holding the formula. Each
// premise is one edge, dashed with "NOT" where negated; the edge into the
// conclusion carries the rule certainty. With certainties, every node also
// shows its own, filled green when positive, red when negative, grey at 0.
std::string graph_dot(const RuleModel& model, const NodeCertainties* certainties = nullptr);

}  // namespace voq
