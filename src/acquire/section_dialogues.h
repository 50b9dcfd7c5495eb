// The seven section dialogues of Make Rules. Each asks for one definition at a
// time, adds its record at the end of its table and asks whether another one
// follows. A form whose NOT answer or certainty is refused, or whose line is
// left with Esc, starts again from its title and stores nothing; records of
// earlier definitions stay. Every section ends only through its own question.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include "kb/implication_kinds.h"
#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// Optional sections: each opens only on the key y at its section question.
// Implications are added at the end of voq, formulas at the end of definer.
// The implications of one kind, with the form of its row; the four after it
// are the same for each kind.
void define_implications(KnowledgeBase& kb, Console& console, const ImplicationKind& kind);
void define_simple_implications(KnowledgeBase& kb, Console& console);
void define_and_implications(KnowledgeBase& kb, Console& console);
void define_or_implications(KnowledgeBase& kb, Console& console);
void define_formula_implications(KnowledgeBase& kb, Console& console);
void define_general_formulas(KnowledgeBase& kb, Console& console);

// Always asked, at least one definition each; the definitions follow one
// another down the window.
void define_terminal_nodes(KnowledgeBase& kb, Console& console);
void define_hypothesis_nodes(KnowledgeBase& kb, Console& console);

}  // namespace voq
