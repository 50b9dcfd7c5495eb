// The how explanation after a consultation: for a named conclusion, the
// implications that produced it and what each alone contributed, or for an
// answered condition, the answer the user gave.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <string_view>

#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// Prompts for "h conclusion" or "c" until the user types "c". False at once,
// writing nothing, when the text is not a hypothesis.
bool how_dialogue(KnowledgeBase& kb, Console& console, std::string_view hypothesis);
// Handles one line: true only for exactly "c". Otherwise the line's first word
// is passed over and the rest from its second word on names the conclusion;
// what is known about it is written and the result is false.
bool explain_how(KnowledgeBase& kb, Console& console, std::string_view line);

}  // namespace voq
