// A batch consultation that answers from a file and asks nothing, followed by
// one evaluation per node on the answers it recorded.
#include "tools/node_certainties.h"

#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "files/files.h"
#include "infer/consultation.h"
#include "infer/consultation_stopped.h"
#include "infer/goal_evaluation.h"
#include "kb/implication_kinds.h"
#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "shell/batch_console.h"
#include "text/cp437.h"
#include "tools/rule_network.h"

namespace voq {
namespace {

struct AnswersOrError {
  std::optional<AnswersFile> answers;
  std::string error;
};

AnswersOrError answers_of(const std::string& answers_file) {
  const auto text = read_file(answers_file);
  if (!text) return {std::nullopt, "cannot read the answers file " + answers_file};
  AnswersReading reading = read_answers(utf8_to_cp437(*text), answers_file);
  return {std::move(reading.file), reading.error};
}

// The consultation itself; empty when it ran to its end, else why not.
std::optional<std::string> consult(KnowledgeBase& kb, const AnswersFile& answers,
                                   const std::string& answers_file) {
  std::istringstream nothing_typed;
  std::ostringstream dialogue;
  BatchConsole console(answers, nothing_typed, dialogue);
  kb.clear_consultation_state();
  kb.clear_formula_stacks();
  try {
    return evaluate_hypotheses_or_stop(kb, console);
  } catch (const RefusedAnswer& refused) {
    return answers_file + ", line " + std::to_string(refused.answer.line) + ": the answer " +
           refused.answer.answer + " was refused by the question about " + refused.subject;
  } catch (const EndOfInput&) {
    return "the answers file gives no answer for the question about " + console.last_subject();
  }
}

// The node's certainty with the recorded answers: evidence and varvalue hold
// them, and any other question ends the evaluation without a certainty.
std::optional<double> evaluated_certainty(KnowledgeBase& kb, const std::string& node) {
  const AnswersFile no_answers;
  std::istringstream nothing_typed;
  std::ostringstream dialogue;
  BatchConsole console(no_answers, nothing_typed, dialogue);
  std::optional<double> certainty;
  try {
    certainty = evaluate_node(kb, console, node);
  } catch (const EndOfInput&) {
  } catch (const ConsultationStopped&) {
  }
  kb.dbvoq.remove_all();
  kb.tdbvoq.remove_all();
  kb.adjustflag.remove_all();
  return certainty;
}

// Once a node's certainty is known, the node is made to answer with it: its
// implications go and the certainty becomes its newest answer. Every later
// evaluation that needs the node then gets what the engine computed for it,
// without computing it again, because with all answers given the engine
// gives a node the same certainty each time.
void settle(KnowledgeBase& kb, const std::string& node, std::optional<double> certainty) {
  for (const ImplicationKind& kind : implication_kinds()) {
    std::vector<VoqRecord> rules;
    for (const VoqRecord& rule : kb.voq_by_kind_and_conclusion(kind.letter, node))
      rules.push_back(rule);
    for (const VoqRecord& rule : rules) kb.voq.remove_first_equal(rule);
  }
  if (!certainty) return;
  if (!kb.is_terminal_node(node)) kb.terminal_node.add_end({node});
  kb.evidence.add_front({node, *certainty});
}

// The nodes with every premise before the nodes that need it, as far as
// cycles allow.
std::vector<std::string> premises_first(const RuleModel& model) {
  const RuleNetwork network(model);
  std::vector<std::string> order;
  std::set<std::string_view> seen;
  for (const std::string& root : network.nodes()) {
    // Each entry is a node and whether its premises have been pushed. A node
    // pushed twice is expanded at its later, upper entry; the lower is skipped.
    std::vector<std::pair<std::string_view, bool>> stack{{root, false}};
    while (!stack.empty()) {
      auto [node, expanded] = stack.back();
      if (expanded) order.emplace_back(node);
      if (expanded || !seen.insert(node).second) {
        stack.pop_back();
        continue;
      }
      stack.back().second = true;
      for (const Implication* rule : network.implications_of(node))
        for (const Premise& premise : node_premises(*rule))
          if (!seen.contains(premise.text)) stack.emplace_back(premise.text, false);
    }
  }
  return order;
}

}  // namespace

CertaintiesReading consultation_certainties(const std::string& rules_file,
                                            const std::string& answers_file,
                                            const RuleModel& model) {
  const AnswersOrError answers = answers_of(answers_file);
  if (!answers.answers) return {std::nullopt, answers.error};
  KnowledgeBase kb;
  const LoadResult load = load_tables(kb, rules_file);
  if (const auto malformed = malformed_line(load))
    return {std::nullopt, stopped_load_text(rules_file, *malformed)};
  return consultation_certainties(kb, *answers.answers, answers_file, model);
}

CertaintiesReading consultation_certainties(KnowledgeBase& kb, const AnswersFile& answers,
                                            const std::string& answers_name,
                                            const RuleModel& model) {
  if (auto stop = consult(kb, answers, answers_name)) return {std::nullopt, *stop};
  NodeCertainties certainties;
  for (const std::string& node : premises_first(model)) {
    const auto certainty = evaluated_certainty(kb, node);
    if (certainty) certainties.emplace(node, *certainty);
    settle(kb, node, certainty);
  }
  return {std::move(certainties), {}};
}

}  // namespace voq
