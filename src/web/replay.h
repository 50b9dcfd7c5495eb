// A consultation replayed from the answers that a request carries: the batch
// consultation on those answers, stopped at the first question that has
// none. There the question is taken as the shell words it, with the why walk
// that the shell would give for it. The server keeps nothing between
// requests; every page is such a replay.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kb/knowledge_base.h"
#include "shell/answers_file.h"
#include "shell/consult_command.h"

namespace voq {

struct ReplayedQuestion {
  std::string subject;            // as the answers format names it
  bool formula_variable = false;  // asks for a number, not for a certainty
  // The consultation window's text at the question, code page 437: for a
  // condition the whole question, for a formula variable the formula's
  // message and the values asked so far.
  std::string screen;
  // The why walk, one explanation per "w", innermost implication first.
  std::vector<std::string> why;
};

struct Replay {
  ConsultationEnd end;
  ReplayedQuestion question;  // when the end is an unanswered question
  std::vector<std::pair<std::string, std::string>> answers_used;  // in the order asked
  std::set<std::string, std::less<>> subjects_asked;              // every question reached
  // Answers to conditions with a number outside -1..1: the shell takes
  // them, the page does not offer them.
  std::vector<std::pair<std::string, std::string>> beyond_range;
};

// Replays the consultation on the knowledge base, whose consultation tables
// it empties first and leaves filled. The why walk stops after why_levels + 1
// explanations, so the caller can tell whether one more level exists. The
// observer, when given, is told every step of the evaluation.
Replay replay(KnowledgeBase& kb, const AnswersFile& answers, int why_levels,
              EvaluationObserver* observer = nullptr);

// The shell's how explanation of a conclusion after the consultation, as the
// result summary gives it for "h conclusion"; empty when nothing is known.
std::string how_text(KnowledgeBase& kb, std::string_view conclusion);

}  // namespace voq
