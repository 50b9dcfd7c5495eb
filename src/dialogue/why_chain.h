// Walking the why chain outward, one implication per "w". dbvoq is the
// working copy that each step shortens at the front; tdbvoq is the saved copy
// it is rebuilt from; an adjustflag fact marks that dbvoq has been shortened.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// Explains the first record of dbvoq that can be explained, removes it from
// dbvoq, marks the chain shortened and waits for a key. False, with nothing
// more than a line break written, when no record is left to explain.
bool why_step(KnowledgeBase& kb, Console& console);
// When the chain has been shortened, rebuilds dbvoq from tdbvoq and drops the
// mark, so dbvoq equals tdbvoq and adjustflag is empty.
void restore_why_chain(KnowledgeBase& kb);
// Adds the adjustflag fact unless it is present already.
void mark_why_chain_shortened(KnowledgeBase& kb);

}  // namespace voq
