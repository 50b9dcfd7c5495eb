// The goal evaluator. The chaining runs on an explicit stack of node
// evaluations, so a rule set as deep as memory allows evaluates without
// exhausting the call stack; the stack is also the path that detects a node
// needing itself.
#include "infer/goal_evaluation.h"

#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "dialogue/condition_question.h"
#include "infer/certainty.h"
#include "infer/consultation_stopped.h"
#include "infer/evaluation_observer.h"
#include "infer/implication_network.h"
#include "kb/implication_kinds.h"
#include "relnevl1/relational_expression.h"

namespace voq {
namespace {

using NodeId = ImplicationNetwork::NodeId;
using RuleId = ImplicationNetwork::RuleId;

// Stands for no node where a node is returned. The loop below passes plain
// values rather than optionals, which the compiler builds in memory and
// reads back at a cost the evaluator pays on every call and return.
constexpr NodeId no_node = ~NodeId{0};

// An implication being applied and the certainties of the premises evaluated
// so far.
struct Application {
  RuleId rule = 0;
  int evaluated = 0;
  double premises[2] = {};
};

// One node being evaluated: the implications that conclude it still to
// apply, the one being applied, and where its contributions begin on the
// evaluator's stack of contributions.
struct NodeEvaluation {
  NodeId node = 0;
  std::size_t contributions_start = 0;
  RuleId next = 0, last = 0;
  bool applying = false;  // application holds the one being applied
  Application application;
};

// The contribution from the certainties of the premises.
ContributionSteps contribution_of(const VoqRecord& record, Contribution contribution,
                                  const double premises[2]) {
  switch (contribution) {
    case Contribution::single_premise:
      return simple_contribution_steps(record.reversibility, record.polarity1, record.certainty,
                                       premises[0]);
    case Contribution::both_premises:
      return and_contribution_steps(record.reversibility, record.polarity1, premises[0],
                                    record.polarity2, premises[1], record.certainty);
    case Contribution::either_premise:
      return or_contribution_steps(record.reversibility, record.polarity1, premises[0],
                                   record.polarity2, premises[1], record.certainty);
    case Contribution::formula:
      break;
  }
  // A formula's: the first premise is the formula's value.
  return formula_contribution_steps(record.reversibility, record.polarity1, premises[0],
                                    record.certainty);
}

// "a needs b needs a", shortened in the middle when the cycle is long.
std::string cycle_text(const std::vector<std::string_view>& cycle) {
  constexpr std::size_t shown_whole = 8, shown_first = 4, shown_last = 3;
  std::string text;
  auto add = [&text](std::string_view part) {
    if (!text.empty()) text += " needs ";
    text += part;
  };
  for (std::size_t index = 0; index < cycle.size(); ++index) {
    const bool hidden = cycle.size() > shown_whole + 1 && index >= shown_first &&
                        index + shown_last + 1 < cycle.size();
    if (!hidden)
      add(cycle[index]);
    else if (index == shown_first)
      add("... " + std::to_string(cycle.size() - 1 - shown_first - shown_last) + " more ...");
  }
  return text;
}

}  // namespace

class NodeEvaluator::Evaluation {
 public:
  Evaluation(KnowledgeBase& kb, Console& console, ImplicationNetwork& network,
             EvaluationObserver* observer)
      : kb_(kb),
        console_(console),
        network_(network),
        observer_(observer),
        answers_(dynamic_cast<ConditionAnswers*>(&console)) {}
  Evaluation(const Evaluation&) = delete;
  Evaluation& operator=(const Evaluation&) = delete;
  ~Evaluation() { clear_stopped_evaluation(); }

  // The evaluation is the recursion
  //   certainty(node) =
  //     for each implication that concludes the node, kind by kind:
  //       certainty(premise) for each premise, in order; a premise without
  //       certainty ends the implication with no contribution;
  //       the implication's contribution from those certainties;
  //     the terminal answer, when the node is a terminal node;
  //     the combination of the contributions;
  // with its calls kept on path_: each node there waits for the certainty of
  // the premise above it. A premise that concludes nothing needs no place
  // there (leaf_certainty).
  std::optional<double> evaluate(Text goal) {
    clear_stopped_evaluation();
    const NodeId node = network_.node_of(goal);
    take_room_for_path();
    enter(node, network_.rules_of(node));
    for (;;) {
      if (const NodeId premise = resume(path_.back()); premise != no_node) {
        if (const auto rules = network_.rules_of(premise);
            observer_ || rules.first != rules.second) {
          enter(premise, rules);  // the call
        } else {
          const std::optional<double> certainty = leaf_certainty(premise);
          take_premise(path_.back(), certainty.has_value(), certainty.value_or(0.0));
        }
      } else {
        double certainty = 0;
        const bool known = leave(certainty);  // its return
        if (path_.empty()) return known ? std::optional<double>(certainty) : std::nullopt;
        take_premise(path_.back(), known, certainty);
      }
    }
  }

  void expect_questions(Text text) {
    if (!answers_ || !network_.compiled()) return;
    const auto [first, last] = network_.rules_of(network_.node_of(text));
    for (RuleId rule = first; rule != last; ++rule) {
      const ImplicationKind& kind = network_.kind_of(rule);
      if (kind.contribution == Contribution::formula) continue;
      for (int premise = 1; premise <= kind.premises; ++premise) {
        const NodeId condition = network_.premise_of(rule, premise);
        if (network_.is_terminal(condition) && !network_.answer_of(condition))
          answers_->expect_condition(network_.node_text(condition));
      }
    }
  }

 private:
  // An evaluation that stopped midway leaves its path; the network's marks
  // of it go, so that the next evaluation starts clear. Its records stay in
  // dbvoq and tdbvoq, where they stood when it stopped.
  void clear_stopped_evaluation() {
    for (const NodeEvaluation& evaluation : path_) network_.on_path(evaluation.node) = false;
    path_.clear();
    contributions_.clear();
    chain_.clear();
    written_ = 0;
  }

  // No node is on the path twice, and each there applies one implication at
  // most, so neither the path nor the why chain ever holds more than the
  // network has nodes. Taken at once, their room is never copied as a deep
  // chain of rules fills it, and what they do not reach is never touched.
  void take_room_for_path() {
    const std::size_t most = network_.nodes();
    if (path_.capacity() >= most) return;
    path_.reserve(most);
    chain_.reserve(most);
  }

  // Goes on with the node's evaluation up to its next call, the premise whose
  // certainty it needs; no_node when only the combination is left.
  NodeId resume(NodeEvaluation& evaluation) {
    while (evaluation.applying || evaluation.next != evaluation.last) {
      if (!evaluation.applying)
        start_rule(evaluation, evaluation.next++);
      else if (const NodeId premise = next_premise(evaluation.application); premise != no_node)
        return premise;
      else
        finish_application(evaluation);
    }
    add_terminal_answer(evaluation);
    return no_node;
  }

  // A formula implication needs no premise node: it is applied whole.
  void start_rule(NodeEvaluation& evaluation, RuleId rule) {
    if (network_.kind_of(rule).contribution == Contribution::formula)
      apply_formula(rule);
    else
      start_application(evaluation, rule);
  }

  NodeId next_premise(const Application& application) {
    if (application.evaluated == network_.kind_of(application.rule).premises) return no_node;
    return network_.premise_of(application.rule, application.evaluated + 1);
  }

  void start_application(NodeEvaluation& evaluation, RuleId rule) {
    evaluation.applying = true;
    evaluation.application = Application{.rule = rule};
    put_on_chain(*network_.rule(rule).record);
    if (observer_) observer_->application_started(*network_.rule(rule).record);
  }

  // A premise without certainty ends its implication with no contribution;
  // answers given on the way stay recorded.
  void take_premise(NodeEvaluation& evaluation, bool known, double certainty) {
    Application& application = evaluation.application;
    if (known) {
      application.premises[application.evaluated++] = certainty;
      return;
    }
    take_off_chain(*network_.rule(application.rule).record);
    evaluation.applying = false;
    if (observer_) observer_->application_finished(nullptr);
  }

  // The polarity and reversibility texts are examined only now, after the
  // premises have been evaluated and their questions asked.
  void finish_application(NodeEvaluation& evaluation) {
    const Application application = evaluation.application;
    evaluation.applying = false;
    const VoqRecord& record = *network_.rule(application.rule).record;
    const ContributionSteps steps = contribution_of(
        record, network_.kind_of(application.rule).contribution, application.premises);
    const auto& contribution = steps.contribution;
    if (contribution)
      kb_.infer_summary.add_end(
          InferSummary{network_.interned_of(application.rule), *contribution});
    take_off_chain(record);
    if (contribution) contributions_.push_back(*contribution);
    if (observer_) observer_->application_finished(&steps);
  }

  void apply_formula(RuleId rule) {
    const VoqRecord& record = *network_.rule(rule).record;
    put_on_chain(record);
    if (observer_) observer_->application_started(record);
    console_.clear_window();
    console_.write_text("Need to ask some questions to evaluate a formula.");
    console_.new_line();
    console_.new_line();
    if (!kb_.convstack.empty() || !kb_.stackvalue.empty()) kb_.clear_formula_stacks();
    std::optional<ContributionSteps> steps;
    const auto value = formula_value(network_.formula_of(rule, kb_), record.premise1);
    if (value) {
      const double premises[2] = {*value, 0.0};
      steps = contribution_of(record, Contribution::formula, premises);
    }
    const std::optional<double> contribution = steps ? steps->contribution : std::nullopt;
    if (contribution) {
      kb_.infer_summary.add_end(InferSummary{network_.interned_of(rule), *contribution});
      // The formula is still at the front of the chain, so "w" explains it first.
      if (console_.pauses_for_why()) write_chain();
      why_or_continue(kb_, console_);
    }
    take_off_chain(record);
    if (contribution) contributions_.push_back(*contribution);
    if (observer_) observer_->application_finished(steps ? &*steps : nullptr);
  }

  // The why chain is written before a question about a variable reads a
  // line, and when a read throws, as for a condition's question.
  std::optional<double> formula_value(const CompiledFormula& formula, std::string_view text) {
    const std::function<void()> write = [this] { write_chain(); };
    try {
      if (!observer_) return evaluate_compiled_formula(kb_, console_, formula, write);
      const FormulaTrace trace = trace_compiled_formula(kb_, console_, formula, text, write);
      observer_->formula_evaluated(trace);
      return trace.value;
    } catch (...) {
      write_chain();
      throw;
    }
  }

  // One terminal contribution however many facts carry the text.
  void add_terminal_answer(NodeEvaluation& evaluation) {
    if (!network_.is_terminal(evaluation.node)) return;
    bool asked = false;
    const double answer = terminal_answer(evaluation.node, asked);
    contributions_.push_back(answer);
    if (observer_) observer_->terminal_answer(answer, asked);
  }

  // The terminal node's answer, asked now if it has none yet.
  double terminal_answer(NodeId node, bool& asked) {
    if (const std::optional<double> answer = network_.answer_of(node)) return *answer;
    const double answer = ask(network_.node_text(node));
    network_.keep_answer(node, answer);
    asked = true;
    return answer;
  }

  // A node that concludes nothing is evaluated where it is needed, without a
  // place on the path, as nothing it needs can need it: its certainty is
  // its terminal answer, which a single contribution leaves as it is, or
  // none. Most nodes of a large rule set are such conditions.
  std::optional<double> leaf_certainty(NodeId node) {
    if (!network_.is_terminal(node)) return std::nullopt;
    bool asked = false;
    return terminal_answer(node, asked);
  }

  // The question, with the why chain written before the console may show it
  // or walk it, and when a read throws: the tables then stand as they would
  // with every record written.
  double ask(Text condition) {
    try {
      return ask_condition(kb_, console_, answers_, condition, [this] { write_chain(); });
    } catch (...) {
      write_chain();
      throw;
    }
  }

  // The why chain is kept here and written to dbvoq and tdbvoq only when a
  // dialogue may show it or walk it: an implication that is put on and taken
  // off again with no dialogue between leaves both tables as they were, so
  // the tables hold what they would hold had every record gone in at once.
  // A prepared answer is no such dialogue.
  void put_on_chain(const VoqRecord& record) { chain_.push_back(&record); }

  // Applications nest, so the record taken off is always the innermost one.
  void take_off_chain(const VoqRecord& record) {
    chain_.pop_back();
    if (chain_.size() >= written_) return;
    written_ = chain_.size();
    kb_.dbvoq.remove_first_equal(record);
    kb_.tdbvoq.remove_first_equal(record);
  }

  // Writes the records not yet in the tables at their fronts, outermost
  // first, so that the innermost ends up first.
  void write_chain() {
    for (; written_ < chain_.size(); ++written_) {
      kb_.dbvoq.add_front(*chain_[written_]);
      kb_.tdbvoq.add_front(*chain_[written_]);
    }
  }

  void enter(NodeId node, std::pair<RuleId, RuleId> rules) {
    bool& on_path = network_.on_path(node);
    if (on_path) throw ConsultationStopped(circular_message(node));
    on_path = true;
    NodeEvaluation& evaluation = path_.emplace_back();
    evaluation.node = node;
    evaluation.contributions_start = contributions_.size();
    if (observer_) observer_->node_started(network_.text_of(node));
    std::tie(evaluation.next, evaluation.last) = rules;
    network_.prefetch_premises(evaluation.next, evaluation.last);
  }

  // Whether the node has a certainty, which then goes to certainty.
  bool leave(double& certainty) {
    const NodeEvaluation& evaluation = path_.back();
    const auto contributions = std::span(contributions_).subspan(evaluation.contributions_start);
    const std::optional<double> combined =
        observer_ ? combined_certainty(contributions,
                                       [this](double so_far, double next, double result) {
                                         observer_->combined(so_far, next, result);
                                       })
                  : combined_certainty(contributions);
    contributions_.resize(evaluation.contributions_start);
    network_.on_path(evaluation.node) = false;
    path_.pop_back();
    if (observer_) observer_->node_finished(combined);
    certainty = combined.value_or(0.0);
    return combined.has_value();
  }

  std::string circular_message(NodeId node) const {
    std::vector<std::string_view> cycle;
    for (const NodeEvaluation& evaluation : path_)
      if (!cycle.empty() || evaluation.node == node)
        cycle.push_back(network_.text_of(evaluation.node));
    cycle.push_back(network_.text_of(node));
    return "The rule set is circular: " + cycle_text(cycle) + ".";
  }

  KnowledgeBase& kb_;
  Console& console_;
  ImplicationNetwork& network_;
  EvaluationObserver* observer_;  // null: nobody is told
  ConditionAnswers* answers_;     // the console's, when it keeps prepared answers
  std::vector<NodeEvaluation> path_;
  std::vector<double> contributions_;    // of the nodes on the path, innermost last
  std::vector<const VoqRecord*> chain_;  // the why chain, outermost first
  std::size_t written_ = 0;              // the records of chain_ in dbvoq and tdbvoq
};

NodeEvaluator::NodeEvaluator(KnowledgeBase& kb, Console& console, ImplicationNetwork& network,
                             EvaluationObserver* observer)
    : evaluation_(std::make_unique<Evaluation>(kb, console, network, observer)) {}

NodeEvaluator::~NodeEvaluator() = default;

std::optional<double> NodeEvaluator::evaluate(Text node) {
  return evaluation_->evaluate(node);
}

void NodeEvaluator::expect_questions(Text node) {
  evaluation_->expect_questions(node);
}

std::optional<double> evaluate_node(KnowledgeBase& kb, Console& console,
                                    ImplicationNetwork& network, Text node,
                                    EvaluationObserver* observer) {
  return NodeEvaluator(kb, console, network, observer).evaluate(node);
}

std::optional<double> evaluate_node(KnowledgeBase& kb, Console& console, std::string_view node) {
  ImplicationNetwork network(kb);
  return evaluate_node(kb, console, network, node);
}

}  // namespace voq
