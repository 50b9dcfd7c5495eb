// The explanation of a consultation as text: under each hypothesis the
// implications that bore on it, indented by depth, each with its rule, its
// premises' evaluations, the values its contribution came from and the
// contribution, then the combination step by step; and a reason wherever
// something produced nothing. Texts and output are code page 437.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "infer/explanation.h"

namespace voq {

// What stands before the explanations of a consultation, each of which then
// follows an empty line.
inline constexpr std::string_view explanation_heading = "\nHow the certainties came about:\n";
// One node's evaluation, its first line at the indentation given.
std::string node_explanation_text(const NodeExplanation& node, int indentation = 0);

}  // namespace voq
