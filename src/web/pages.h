// The pages of a consultation in the browser: plain HTML with its style
// sheet inside, no script. Every form carries the answers given so far, so
// any page can be asked for again from any server that has the rule set.
#pragma once
#include <string>
#include <string_view>

#include <vector>

#include "infer/explanation.h"
#include "kb/knowledge_base.h"
#include "web/consultation_network.h"
#include "web/replay.h"

namespace voq {

// The names of the request fields that the forms send.
namespace field {
constexpr const char* answers = "answers";  // the answers state
constexpr const char* subject = "subject";  // the question an answer is for
constexpr const char* answer = "answer";    // the answer, as typed
constexpr const char* why = "why";          // how many levels of the why walk are shown
constexpr const char* how = "how";          // a conclusion to explain on the results page
}  // namespace field

// The paths of the pages and files.
namespace path {
constexpr const char* start = "/";
constexpr const char* consult = "/consult";
constexpr const char* answers = "/answers";
constexpr const char* json = "/result.json";
}  // namespace path

// The title of the rule set and a button that starts the consultation. The
// name is UTF-8.
std::string start_page(std::string_view name);
// The open question of the replay as the shell words it, its answer controls,
// the first why_shown levels of the why walk, and a way back one question. A
// refusal (UTF-8) says why a typed answer was not taken.
std::string question_page(std::string_view name, const Replay& replay, int why_shown,
                          std::string_view refusal);
// Every hypothesis that got a certainty, in the order of the shell's result
// summary, each with "How?" that opens its explanation tree; the
// hypotheses without a certainty, each with "Why not?"; the shell's how
// explanation of one more conclusion (code page 437) when one is asked for;
// the answers and JSON downloads; and the rule network of the consultation,
// as a tree and, when dot drew it, as a picture. The explanations are those
// of the hypotheses, in the order evaluated.
std::string results_page(std::string_view name, KnowledgeBase& kb, const Replay& replay,
                         std::string_view how_conclusion, const ConsultationNetwork& network,
                         const std::vector<NodeExplanation>& explanations);
// An explanation tree as a block of its text, escaped, under a summary that
// opens it.
std::string explanation_details(std::string_view summary, const NodeExplanation& explanation);
// The message of a consultation that the rule set stopped.
std::string stopped_page(std::string_view name, const Replay& replay);

}  // namespace voq
