// Evaluation of a relational formula such as "weight / height ^ 2 > 25":
// both sides are evaluated as arithmetic expressions (asking the user for
// the value of each variable not yet known) and then compared.
#pragma once
#include <optional>
#include <string_view>

#include "kb/knowledge_base.h"
#include "runtime/console.h"

namespace voq {

// 1.0 when the relation holds, -1.0 when it does not; empty when the
// formula is malformed or a side cannot be evaluated.
std::optional<double> evaluate_formula(KnowledgeBase& kb, Console& console,
                                       std::string_view formula);

}  // namespace voq
