// The listing of the rule set proper (rules, formulas, terminal and hypothesis
// nodes) in a notation close to the rule file, without quotes.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once

#include "kb/knowledge_base.h"

namespace voq {

class Console;

// Clears the current window, writes the listing into it, one fact a line, and
// waits for a key with hit_any_key. The consultation tables are not listed and
// no table changes.
void inspect(const KnowledgeBase& kb, Console& console);

}  // namespace voq
