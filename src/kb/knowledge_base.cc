// The keyed walks and clear operations of the knowledge base.
#include "kb/knowledge_base.h"

#include <charconv>

namespace voq {
namespace {

// A kind and a conclusion as one key: the kind's length first, so that no two
// pairs give the same key.
void append_kind_and_conclusion(std::string& key, std::string_view kind,
                                std::string_view conclusion) {
  char length[24];
  const auto end = std::to_chars(length, length + sizeof length, kind.size()).ptr;
  key.assign(length, end);
  key += ':';
  key += kind;
  key += conclusion;
}

std::string kind_and_conclusion(std::string_view kind, std::string_view conclusion) {
  std::string key;
  append_kind_and_conclusion(key, kind, conclusion);
  return key;
}

void voq_key(const VoqRecord& rule, std::string& key) {
  append_kind_and_conclusion(key, rule.kind, rule.conclusion);
}
void definer_key(const Definer& fact, std::string& key) {
  key = fact.variable;
}
void evidence_key(const Evidence& fact, std::string& key) {
  key = fact.condition;
}
void hypothesis_key(const HypothesisNode& fact, std::string& key) {
  key = fact.text;
}
void infer_summary_key(const InferSummary& fact, std::string& key) {
  key = fact.rule.conclusion;
}
void terminal_key(const TerminalNode& fact, std::string& key) {
  key = fact.text;
}
void varvalue_key(const VarValue& fact, std::string& key) {
  key = fact.variable;
}

}  // namespace

KnowledgeBase::KnowledgeBase()
    : definer(definer_key),
      evidence(evidence_key),
      hypothesis_node(hypothesis_key),
      voq(voq_key),
      infer_summary(infer_summary_key),
      terminal_node(terminal_key),
      varvalue(varvalue_key) {}

FactTable<Definer>::Walk KnowledgeBase::definer_of(std::string_view variable) const {
  return definer.each_with_key(std::string(variable));
}

FactTable<Evidence>::Walk KnowledgeBase::evidence_of(std::string_view condition) const {
  return evidence.each_with_key(std::string(condition));
}

bool KnowledgeBase::is_hypothesis_node(std::string_view text) const {
  return hypothesis_node.has_key(text);
}

bool KnowledgeBase::is_terminal_node(std::string_view text) const {
  return terminal_node.has_key(text);
}

FactTable<VoqRecord>::Walk KnowledgeBase::voq_by_kind_and_conclusion(
    std::string_view kind, std::string_view conclusion) const {
  return voq.each_with_key(kind_and_conclusion(kind, conclusion));
}

// The facts of one kind and conclusion are few; the premise-2 keys filter them.
FactTable<VoqRecord>::Walk KnowledgeBase::voq_by_kind_conclusion_and_premise2(
    std::string_view kind, std::string_view conclusion, std::string_view polarity2,
    std::string_view premise2) const {
  return voq.each_with_key(kind_and_conclusion(kind, conclusion),
                           [polarity2 = std::string(polarity2),
                            premise2 = std::string(premise2)](const VoqRecord& rule) {
                             return rule.polarity2 == polarity2 && rule.premise2 == premise2;
                           });
}

FactTable<InferSummary>::Walk KnowledgeBase::infer_summary_of(std::string_view conclusion) const {
  return infer_summary.each_with_key(std::string(conclusion));
}

FactTable<VarValue>::Walk KnowledgeBase::varvalue_of(std::string_view variable) const {
  return varvalue.each_with_key(std::string(variable));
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
  file_encoding = TextEncoding::cp437;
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
