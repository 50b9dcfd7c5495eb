// The explanation of a consultation as JSON, the same tree as the text, and
// the JSON forms of a rule record and a certainty that the consultation's
// document shares with it. Texts are written as UTF-8.
#pragma once
#include <nlohmann/json.hpp>
#include <vector>

#include "infer/explanation.h"
#include "kb/knowledge_base.h"

namespace voq {

// A certainty as the shell shows it: its number text read back as a number,
// so that JSON carries 0.88 and not 0.8799999999999999.
double shown_certainty(double certainty);
// The eight fields of a rule record.
nlohmann::ordered_json rule_json(const VoqRecord& rule);

// The object of one explanation: node, certainty (null when none), the
// applications, the answer of a terminal node, the combination steps and,
// without a certainty, why_not; left_out true where the tree stops at its
// depth bound. Each application: rule, premises (nodes),
// formula (sides, operator, value), and either signs, signed_premises,
// tested, factor and contribution, or why_not.
nlohmann::ordered_json node_explanation_json(const NodeExplanation& explanation);

}  // namespace voq
