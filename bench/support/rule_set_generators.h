// Generated rule sets for the benchmarks, and the answers that a script gives
// to their questions.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "kb/knowledge_base.h"

namespace voq {

// n0 <- n1 <- ... <- nDEPTH by simple implications, the last a condition.
void make_chain(KnowledgeBase& kb, std::size_t depth);
// Each hypothesis concluded by rules of the kinds s, a, o over random
// conditions of a pool.
void make_wide(KnowledgeBase& kb, std::size_t hypotheses, std::size_t conditions,
               std::size_t rules_each);
// Layer 0 holds conditions; every node above is concluded by an AND and an OR
// rule over shared nodes of the layer below. Nothing is cached, so every
// hypothesis costs about 4 to the power of the depth applications.
void make_layered(KnowledgeBase& kb, std::size_t layers, std::size_t width);
// Each hypothesis concluded by formula rules over a pool of variables, with a
// general formula for each hypothesis.
void make_formulas(KnowledgeBase& kb, std::size_t hypotheses, std::size_t variables,
                   std::size_t rules_each);
// Fills kb with the named set: chain, wide, layered or formulas. False for
// any other name.
bool make_rule_set(KnowledgeBase& kb, std::string_view which);

// The answer a script gives to a question: y, n or a certainty for a
// condition, a number for a formula variable ("$" and its name).
std::string scripted_answer(std::string_view subject);

// Peak resident memory of this process, in megabytes.
long peak_memory_megabytes();

}  // namespace voq
