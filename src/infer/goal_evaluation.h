// Backward chaining: the certainty of one node through every implication that
// concludes it and, for a terminal node, the user's answer.
#pragma once
#include <memory>
#include <optional>
#include <string_view>

#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

class EvaluationObserver;
class ImplicationNetwork;

// Applies every implication whose conclusion is the node, in the order
// simple, AND, OR, formula (each front to end of voq), then adds the answer
// when the node is a terminal node: the newest evidence fact, else the user is
// asked. Each application is on the why chain while its premises are evaluated
// and is recorded in infer_summary when it yields a contribution; dbvoq and
// tdbvoq hold the chain whenever a question or prompt is shown, and are left
// as they were found when the evaluation ends. Nothing but the answers is
// kept: a node needed again is evaluated again.
//
// Empty when not one contribution was produced. Throws ConsultationStopped
// when the node needs itself or certainties cannot be combined. Console reads
// pass through (screen/console.h); the why chain is then left as it stood at
// that question. The depth of the chaining is bounded by memory, not by the
// call stack.
std::optional<double> evaluate_node(KnowledgeBase& kb, Console& console, std::string_view node);
// The same over a network compiled from the knowledge base's rule set, which
// a consultation keeps for all its hypotheses; the rule set must not change
// meanwhile. An observer, when given, is told every step (see
// evaluation_observer.h); the evaluation itself is the same.
std::optional<double> evaluate_node(KnowledgeBase& kb, Console& console,
                                    ImplicationNetwork& network, Text node,
                                    EvaluationObserver* observer = nullptr);

// Evaluates node after node as evaluate_node does, keeping its working room
// from one evaluation to the next: a consultation evaluates every hypothesis
// with one.
class NodeEvaluator {
 public:
  NodeEvaluator(KnowledgeBase& kb, Console& console, ImplicationNetwork& network,
                EvaluationObserver* observer = nullptr);
  NodeEvaluator(const NodeEvaluator&) = delete;
  NodeEvaluator& operator=(const NodeEvaluator&) = delete;
  ~NodeEvaluator();

  std::optional<double> evaluate(Text node);
  // Tells a console that keeps prepared answers about the conditions the
  // node's implications ask about first and that have no answer yet, so
  // that it can fetch their answers ahead; the network's data of the node
  // and of its premises is best fetched before (ImplicationNetwork::prefetch).
  void expect_questions(Text node);

 private:
  class Evaluation;
  std::unique_ptr<Evaluation> evaluation_;
};

}  // namespace voq
