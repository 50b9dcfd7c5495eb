// The questions of a consultation: a terminal condition put to the user, and
// the pause after a formula that offers the why explanation. Both leave dbvoq
// equal to tdbvoq and adjustflag empty whenever they return.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <functional>
#include <string_view>

#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// Asks about the condition until an answer is accepted: "y" (1.0), "n"
// (-1.0) or a number, kept as typed whatever its range (only one beyond the
// range of reals is refused). "w" shows the next implication outward on the
// why chain; anything else asks again. The answer is added at the front of
// evidence and returned; it never fails.
//
// A caller may keep records of the why chain back from dbvoq and tdbvoq
// while nothing can see them: write_why_chain then puts them in, and is
// called before the console reads a line or the why walk starts. A prepared
// answer other than "w" needs neither, so a batch consultation answers
// without touching the chain.
double ask_condition(KnowledgeBase& kb, Console& console, Text condition,
                     const std::function<void()>& write_why_chain = nullptr);
// Offers the why explanation until the user types "c".
void why_or_continue(KnowledgeBase& kb, Console& console);

}  // namespace voq
