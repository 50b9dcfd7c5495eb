// The keyed walks and clear operations of the knowledge base.
#include "kb/knowledge_base.h"

namespace voq {

FactTable<Definer>::Walk KnowledgeBase::definer_of(std::string_view variable) const {
  return definer.each([variable = std::string(variable)](const Definer& fact) {
    return fact.variable == variable;
  });
}

FactTable<Evidence>::Walk KnowledgeBase::evidence_of(std::string_view condition) const {
  return evidence.each([condition = std::string(condition)](const Evidence& fact) {
    return fact.condition == condition;
  });
}

bool KnowledgeBase::is_hypothesis_node(std::string_view text) const {
  return hypothesis_node.each([text](const HypothesisNode& fact) { return fact.text == text; }).any();
}

bool KnowledgeBase::is_terminal_node(std::string_view text) const {
  return terminal_node.each([text](const TerminalNode& fact) { return fact.text == text; }).any();
}

FactTable<VoqRecord>::Walk KnowledgeBase::voq_by_kind_and_conclusion(
    std::string_view kind, std::string_view conclusion) const {
  return voq.each([kind = std::string(kind), conclusion = std::string(conclusion)](const VoqRecord& rule) {
    return rule.kind == kind && rule.conclusion == conclusion;
  });
}

FactTable<VoqRecord>::Walk KnowledgeBase::voq_by_kind_conclusion_and_premise2(
    std::string_view kind, std::string_view conclusion, std::string_view polarity2,
    std::string_view premise2) const {
  return voq.each([kind = std::string(kind), conclusion = std::string(conclusion),
                   polarity2 = std::string(polarity2),
                   premise2 = std::string(premise2)](const VoqRecord& rule) {
    return rule.kind == kind && rule.conclusion == conclusion && rule.polarity2 == polarity2 &&
           rule.premise2 == premise2;
  });
}

FactTable<InferSummary>::Walk KnowledgeBase::infer_summary_of(std::string_view conclusion) const {
  return infer_summary.each([conclusion = std::string(conclusion)](const InferSummary& fact) {
    return fact.rule.conclusion == conclusion;
  });
}

FactTable<VarValue>::Walk KnowledgeBase::varvalue_of(std::string_view variable) const {
  return varvalue.each([variable = std::string(variable)](const VarValue& fact) {
    return fact.variable == variable;
  });
}

void KnowledgeBase::clear_consultation_state() {
  evidence.remove_all();
  dbvoq.remove_all();
  tdbvoq.remove_all();
  infer_summary.remove_all();
  adjustflag.remove_all();
  danswer.remove_all();
  varvalue.remove_all();
}

void KnowledgeBase::clear_rule_set() {
  voq.remove_all();
  terminal_node.remove_all();
  hypothesis_node.remove_all();
  definer.remove_all();
}

void KnowledgeBase::clear_formula_stacks() {
  convstack.remove_all();
  stackvalue.remove_all();
}

void KnowledgeBase::clear_all_tables() {
  clear_consultation_state();
  clear_rule_set();
  clear_formula_stacks();
}

}  // namespace voq
