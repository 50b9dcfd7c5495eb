// Running the loaded rule set: every hypothesis evaluated in the consultation
// window, then one result screen per hypothesis that got a certainty, each with
// the how dialogue. The caller empties the consultation tables and the formula
// stacks first and keeps the rule set.
// Every function here reads the console, and what a read throws passes
// through (screen/console.h).
#pragma once
#include <optional>
#include <string>

#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

class EvaluationObserver;
class ImplicationNetwork;

// Opens the consultation window, evaluates the hypotheses, opens the result
// window and shows the summary. A rule set that cannot be evaluated (a
// conclusion that needs itself, certainties that cannot be combined) stops the
// run with a message and a key wait instead; the why chain is emptied and the
// rule set and the answers given so far are kept.
void run_consultation(KnowledgeBase& kb, Console& console);
// Evaluates each hypothesis in table order and adds those with a certainty
// at the end of danswer. The observer, when given, is told every step of
// every evaluation. ConsultationStopped passes through.
void evaluate_hypotheses(KnowledgeBase& kb, Console& console,
                         EvaluationObserver* observer = nullptr);
// Evaluates the hypotheses as evaluate_hypotheses does. When the rule set
// cannot be evaluated (a conclusion that needs itself, certainties that
// cannot be combined) the evaluation stops there, the why chain is emptied and
// that message is returned; empty when every hypothesis was evaluated.
std::optional<std::string> evaluate_hypotheses_or_stop(KnowledgeBase& kb, Console& console,
                                                       EvaluationObserver* observer = nullptr);
// The same two over a network compiled from the knowledge base that the
// caller made and keeps, so that one who ends the process next need not
// take it apart.
void evaluate_hypotheses(KnowledgeBase& kb, Console& console, ImplicationNetwork& network,
                         EvaluationObserver* observer = nullptr);
std::optional<std::string> evaluate_hypotheses_or_stop(KnowledgeBase& kb, Console& console,
                                                       ImplicationNetwork& network,
                                                       EvaluationObserver* observer = nullptr);
// One screen per danswer fact: the hypothesis, its certainty, the how dialogue.
void show_result_summary(KnowledgeBase& kb, Console& console);

}  // namespace voq
