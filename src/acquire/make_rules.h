// Make Rules for a New Expert System: the whole question-and-answer dialogue
// that builds a rule set into the tables voq, definer, terminal_node and
// hypothesis_node.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// Runs the seven sections in their fixed order in the current window, then
// tells the user to save the rules and waits for a key. Only adds records at
// the end of their tables; the caller empties the tables first. There is no
// way out before the end.
void make_rules(KnowledgeBase& kb, Console& console);

// The four implication sections: simple, AND, OR, formula. The order decides
// the order of the records in voq.
void collect_implications(KnowledgeBase& kb, Console& console);

}  // namespace voq
