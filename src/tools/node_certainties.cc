// A batch consultation that answers from a file and asks nothing, followed by
// one evaluation per node on the answers it recorded.
#include "tools/node_certainties.h"

#include <sstream>

#include "infer/consultation.h"
#include "infer/consultation_stopped.h"
#include "infer/goal_evaluation.h"
#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "runtime/cp437.h"
#include "runtime/files.h"
#include "shell/batch_console.h"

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
    return evaluate_hypotheses_to_end(kb, console);
  } catch (const RefusedAnswer& refused) {
    return answers_file + ", line " + std::to_string(refused.answer.line) + ": the answer " +
           refused.answer.answer + " was refused by the question about " + refused.subject;
  } catch (const EndOfInput&) {
    return "the answers file gives no answer for the question about " + console.last_subject();
  }
}

// The node's certainty with the recorded answers: evidence and varvalue hold
// them, and any other question ends the evaluation without a certainty.
std::optional<double> replayed_certainty(KnowledgeBase& kb, const std::string& node) {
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

}  // namespace

CertaintiesReading consultation_certainties(const std::string& rules_file,
                                            const std::string& answers_file,
                                            const std::vector<std::string>& nodes) {
  const AnswersOrError answers = answers_of(answers_file);
  if (!answers.answers) return {std::nullopt, answers.error};
  KnowledgeBase kb;
  const LoadResult load = load_tables(kb, rules_file);
  if (load.end == LoadEnd::stopped)
    return {std::nullopt,
            "the load of " + rules_file + " stops at line " + std::to_string(load.line)};
  if (auto stop = consult(kb, *answers.answers, answers_file)) return {std::nullopt, *stop};
  NodeCertainties certainties;
  for (const std::string& node : nodes)
    if (auto certainty = replayed_certainty(kb, node)) certainties.emplace(node, *certainty);
  return {std::move(certainties), {}};
}

}  // namespace voq
