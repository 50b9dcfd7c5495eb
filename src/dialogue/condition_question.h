// The questions of a consultation: a terminal condition put to the user, and
// the pause after a formula that offers the why explanation. Both leave dbvoq
// equal to tdbvoq and adjustflag empty whenever they return.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <string_view>

#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// Asks about the condition until an answer is accepted: "y" (1.0), "n"
// (-1.0) or a number, kept as typed whatever its range (only one beyond the
// range of reals is refused). "w" shows the next implication outward on the
// why chain; anything else asks again. The answer is added at the front of
// evidence and returned; it never fails.
double ask_condition(KnowledgeBase& kb, Console& console, Text condition);
// Offers the why explanation until the user types "c".
void why_or_continue(KnowledgeBase& kb, Console& console);

}  // namespace voq
