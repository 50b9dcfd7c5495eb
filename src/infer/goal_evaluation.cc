// The goal evaluator. The chaining runs on an explicit stack of node
// evaluations, so a rule set as deep as memory allows evaluates without
// exhausting the call stack; the stack is also the path that detects a node
// needing itself.
#include "infer/goal_evaluation.h"

#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "dialogue/condition_question.h"
#include "infer/certainty.h"
#include "infer/consultation_stopped.h"
#include "kb/vocabulary.h"
#include "relnevl1/relational_expression.h"

namespace voq {
namespace {

using RuleWalk = FactTable<VoqRecord>::Walk;

// The order of the groups decides which question the user sees first and the
// order in which contributions are combined.
enum class Group { simple, and_, or_, formula, terminal, finished };

Group next_group(Group group) {
  return static_cast<Group>(static_cast<int>(group) + 1);
}

// An implication being applied: its why-chain record and the certainties of
// the premises evaluated so far.
struct Application {
  VoqRecord record;
  std::vector<double> premises;
};

// One node being evaluated. Evaluations live in a deque and never move while
// on the path, so the walk's iterator and views of the node text stay valid.
struct NodeEvaluation {
  std::string node;
  std::vector<double> contributions;
  Group group = Group::simple;
  std::optional<RuleWalk> walk;
  RuleWalk::iterator next;
  std::optional<Application> application;
};

// The record that goes on the why chain and into infer_summary: simple and
// formula implications carry "dummy" for a second premise whatever is stored.
VoqRecord chain_record(const VoqRecord& rule) {
  VoqRecord record = rule;
  if (record.kind == simple_kind || record.kind == formula_kind) {
    record.polarity2 = dummy;
    record.premise2 = dummy;
  }
  return record;
}

std::size_t premise_count(const VoqRecord& record) {
  return record.kind == simple_kind ? 1 : 2;
}

std::optional<double> contribution_of(const Application& application) {
  const VoqRecord& rule = application.record;
  const std::vector<double>& premises = application.premises;
  if (rule.kind == simple_kind)
    return simple_contribution(rule.reversibility, rule.polarity1, rule.certainty, premises[0]);
  if (rule.kind == and_kind)
    return and_contribution(rule.reversibility, rule.polarity1, premises[0], rule.polarity2,
                            premises[1], rule.certainty);
  return or_contribution(rule.reversibility, rule.polarity1, premises[0], rule.polarity2,
                         premises[1], rule.certainty);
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

class GoalEvaluator {
 public:
  GoalEvaluator(KnowledgeBase& kb, Console& console) : kb_(kb), console_(console) {}

  std::optional<double> evaluate(std::string_view node) {
    enter(node);
    for (;;) {
      if (auto premise = rule_contributions(path_.back())) {
        enter(*premise);
        continue;
      }
      std::optional<double> certainty = leave();
      if (path_.empty()) return certainty;
      take_premise(path_.back(), certainty);
    }
  }

 private:
  // Produces the node's contributions in order until it needs the certainty of
  // a premise (delivered as the premise's text) or has produced them all.
  std::optional<std::string> rule_contributions(NodeEvaluation& evaluation) {
    for (;;) {
      if (evaluation.application) {
        const VoqRecord& record = evaluation.application->record;
        const std::size_t evaluated = evaluation.application->premises.size();
        if (evaluated < premise_count(record))
          return evaluated == 0 ? record.premise1 : record.premise2;
        finish_application(evaluation);
        continue;
      }
      if (evaluation.group == Group::finished) return std::nullopt;
      if (evaluation.group == Group::terminal) {
        add_terminal_answer(evaluation);
        evaluation.group = Group::finished;
        continue;
      }
      if (!evaluation.walk) {
        evaluation.walk.emplace(implications(evaluation.node, evaluation.group));
        evaluation.next = evaluation.walk->begin();
      }
      if (evaluation.next == evaluation.walk->end()) {
        evaluation.walk.reset();
        evaluation.group = next_group(evaluation.group);
        continue;
      }
      const VoqRecord rule = *evaluation.next;
      ++evaluation.next;
      if (evaluation.group == Group::formula)
        apply_formula(evaluation, rule);
      else
        start_application(evaluation, rule);
    }
  }

  RuleWalk implications(std::string_view node, Group group) const {
    switch (group) {
      case Group::simple:
        return kb_.voq_by_kind_and_conclusion(simple_kind, node);
      case Group::and_:
        return kb_.voq_by_kind_and_conclusion(and_kind, node);
      case Group::or_:
        return kb_.voq_by_kind_and_conclusion(or_kind, node);
      default:
        // A formula fact with anything but "dummy" as its second premise is never applied.
        return kb_.voq_by_kind_conclusion_and_premise2(formula_kind, node, dummy, dummy);
    }
  }

  void start_application(NodeEvaluation& evaluation, const VoqRecord& rule) {
    evaluation.application = Application{chain_record(rule), {}};
    put_on_chain(evaluation.application->record);
  }

  // A premise without certainty ends its implication with no contribution;
  // answers given on the way stay recorded.
  void take_premise(NodeEvaluation& evaluation, std::optional<double> certainty) {
    if (certainty) {
      evaluation.application->premises.push_back(*certainty);
      return;
    }
    take_off_chain(evaluation.application->record);
    evaluation.application.reset();
  }

  // The polarity and reversibility texts are examined only now, after the
  // premises have been evaluated and their questions asked.
  void finish_application(NodeEvaluation& evaluation) {
    const Application application = std::move(*evaluation.application);
    evaluation.application.reset();
    const auto contribution = contribution_of(application);
    if (contribution) kb_.infer_summary.add_end(InferSummary{application.record, *contribution});
    take_off_chain(application.record);
    if (contribution) evaluation.contributions.push_back(*contribution);
  }

  void apply_formula(NodeEvaluation& evaluation, const VoqRecord& rule) {
    const VoqRecord record = chain_record(rule);
    put_on_chain(record);
    console_.clear_window();
    console_.write_text("Need to ask some questions to evaluate a formula.");
    console_.new_line();
    console_.new_line();
    kb_.clear_formula_stacks();
    std::optional<double> contribution;
    if (const auto value = evaluate_formula(kb_, console_, record.premise1))
      contribution =
          formula_contribution(record.reversibility, record.polarity1, *value, record.certainty);
    if (contribution) {
      kb_.infer_summary.add_end(InferSummary{record, *contribution});
      // The formula is still at the front of the chain, so "w" explains it first.
      why_or_continue(kb_, console_);
    }
    take_off_chain(record);
    if (contribution) evaluation.contributions.push_back(*contribution);
  }

  // One terminal contribution however many facts carry the text.
  void add_terminal_answer(NodeEvaluation& evaluation) {
    if (!kb_.is_terminal_node(evaluation.node)) return;
    if (const auto answer = kb_.evidence_of(evaluation.node).first())
      evaluation.contributions.push_back(answer->certainty);
    else
      evaluation.contributions.push_back(ask_condition(kb_, console_, evaluation.node));
  }

  void put_on_chain(const VoqRecord& record) {
    kb_.dbvoq.add_front(record);
    kb_.tdbvoq.add_front(record);
  }

  void take_off_chain(const VoqRecord& record) {
    kb_.dbvoq.remove_first_equal(record);
    kb_.tdbvoq.remove_first_equal(record);
  }

  void enter(std::string_view node) {
    if (on_path_.contains(node)) throw ConsultationStopped(circular_message(node));
    NodeEvaluation& evaluation = path_.emplace_back();
    evaluation.node = node;
    on_path_.insert(evaluation.node);
  }

  std::optional<double> leave() {
    const std::optional<double> certainty = combine_certainties(path_.back().contributions);
    on_path_.erase(path_.back().node);
    path_.pop_back();
    return certainty;
  }

  std::string circular_message(std::string_view node) const {
    std::vector<std::string_view> cycle;
    for (const NodeEvaluation& evaluation : path_)
      if (!cycle.empty() || evaluation.node == node) cycle.push_back(evaluation.node);
    cycle.push_back(node);
    return "The rule set is circular: " + cycle_text(cycle) + ".";
  }

  KnowledgeBase& kb_;
  Console& console_;
  std::deque<NodeEvaluation> path_;
  std::unordered_set<std::string_view> on_path_;  // views of the texts held in path_
};

}  // namespace

std::optional<double> evaluate_node(KnowledgeBase& kb, Console& console, std::string_view node) {
  return GoalEvaluator(kb, console).evaluate(node);
}

}  // namespace voq
