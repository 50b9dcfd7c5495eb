// Where the values of formula variables come from: the general purpose
// formulas of table definer, substituted into a side before it is evaluated,
// and the user, asked once per consultation with the answer kept in varvalue.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// The side with every token that names a general purpose formula (exactly,
// letter case included) replaced by "(" + its expression + ")". The first
// definer fact of a name counts; inserted expressions are not expanded again.
std::string expand_definitions(const KnowledgeBase& kb, std::string_view side);

// The value of the variable (a lower-case name). A recorded value is delivered
// with the notice line "  Using previously acquired values for formula
// variables."; otherwise the user is asked ("What is the value of: " and the
// name on its own line) and the answer is added at the end of varvalue. Empty
// when the answer is Esc, not a number, or beyond the range of doubles:
// nothing is recorded or written then, and the question is not repeated.
std::optional<double> variable_value(KnowledgeBase& kb, Console& console, Text name);
// The two halves of variable_value: the recorded value with its notice line
// (empty, and nothing written, when none is recorded), and the question.
std::optional<double> recorded_variable_value(KnowledgeBase& kb, Console& console, Text name);
std::optional<double> asked_variable_value(KnowledgeBase& kb, Console& console, Text name);

}  // namespace voq
