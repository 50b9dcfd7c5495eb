// The explanation of a consultation as text: under each hypothesis the
// implications that bore on it, indented by depth, each with its rule, its
// premises' evaluations, the values its contribution came from and the
// contribution, then the combination step by step; and a reason wherever
// something produced nothing. Texts and output are code page 437.
#pragma once
#include <string>
#include <vector>

#include "infer/explanation.h"

namespace voq {

// "How the certainties came about:", then each explanation.
std::string explanation_text(const std::vector<NodeExplanation>& explanations);
// One node's evaluation, its first line at the indentation given.
std::string node_explanation_text(const NodeExplanation& node, int indentation = 0);

}  // namespace voq
