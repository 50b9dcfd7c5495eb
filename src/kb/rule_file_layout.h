// The layout of a rule file: the thirteen table names in file order and the
// fields of each fact in stored order. Saved files rely on both, so the writer,
// the reader and the listing all take them from here.
#pragma once
#include <array>
#include <concepts>
#include <string_view>
#include <type_traits>

#include "kb/knowledge_base.h"

namespace voq {

inline constexpr std::string_view adjustflag_name = "adjustflag";
inline constexpr std::string_view convstack_name = "convstack";
inline constexpr std::string_view danswer_name = "danswer";
inline constexpr std::string_view dbvoq_name = "dbvoq";
inline constexpr std::string_view definer_name = "definer";
inline constexpr std::string_view evidence_name = "evidence";
inline constexpr std::string_view hypothesis_node_name = "hypothesis_node";
inline constexpr std::string_view voq_name = "voq";  // also the nested rule of infer_summary
inline constexpr std::string_view infer_summary_name = "infer_summary";
inline constexpr std::string_view stackvalue_name = "stackvalue";
inline constexpr std::string_view tdbvoq_name = "tdbvoq";
inline constexpr std::string_view terminal_node_name = "terminal_node";
inline constexpr std::string_view varvalue_name = "varvalue";

// Calls visit(name, table) for the thirteen tables in file order; the
// knowledge base may be const.
template <class Base, class Visit>
requires std::same_as<std::remove_const_t<Base>, KnowledgeBase>
void each_table(Base& kb, Visit&& visit) {
  visit(adjustflag_name, kb.adjustflag);
  visit(convstack_name, kb.convstack);
  visit(danswer_name, kb.danswer);
  visit(dbvoq_name, kb.dbvoq);
  visit(definer_name, kb.definer);
  visit(evidence_name, kb.evidence);
  visit(hypothesis_node_name, kb.hypothesis_node);
  visit(voq_name, kb.voq);
  visit(infer_summary_name, kb.infer_summary);
  visit(stackvalue_name, kb.stackvalue);
  visit(tdbvoq_name, kb.tdbvoq);
  visit(terminal_node_name, kb.terminal_node);
  visit(varvalue_name, kb.varvalue);
}

// The names of a fact's fields in stored order, so that a reader of a rule
// file can be told which field of a line is wrong; in step with each_field.
template <class Fact>
struct FieldNames;
template <class Fact>
constexpr auto field_names() {
  return FieldNames<Fact>::names;
}
template <std::size_t count>
using NameList = std::array<std::string_view, count>;
template <>
struct FieldNames<AdjustFlag> {
  static constexpr NameList<0> names{};
};
template <>
struct FieldNames<ConvStack> {
  static constexpr NameList<1> names{"token"};
};
template <>
struct FieldNames<Danswer> {
  static constexpr NameList<2> names{"hypothesis", "certainty"};
};
template <>
struct FieldNames<VoqRecord> {
  static constexpr NameList<8> names{"kind",     "reversibility", "conclusion", "polarity1",
                                     "premise1", "polarity2",     "premise2",   "certainty"};
};
template <>
struct FieldNames<Definer> {
  static constexpr NameList<2> names{"variable", "expression"};
};
template <>
struct FieldNames<Evidence> {
  static constexpr NameList<2> names{"condition", "certainty"};
};
template <>
struct FieldNames<HypothesisNode> {
  static constexpr NameList<1> names{"text"};
};
template <>
struct FieldNames<InferSummary> {
  static constexpr NameList<2> names{"rule", "certainty"};
};
template <>
struct FieldNames<StackValue> {
  static constexpr NameList<1> names{"value"};
};
template <>
struct FieldNames<TerminalNode> {
  static constexpr NameList<1> names{"text"};
};
template <>
struct FieldNames<VarValue> {
  static constexpr NameList<2> names{"variable", "value"};
};

template <class Fact, class Plain>
concept FactOf = std::same_as<std::remove_const_t<Fact>, Plain>;

// Calls field(member) for each field of a fact in stored order: a text
// (string or symbol), a real, or the nested rule record. The fact may be const.
template <FactOf<AdjustFlag> Fact, class Field>
void each_field(Fact&, Field&&) {}
template <FactOf<ConvStack> Fact, class Field>
void each_field(Fact& fact, Field&& field) {
  field(fact.token);
}
template <FactOf<Danswer> Fact, class Field>
void each_field(Fact& fact, Field&& field) {
  field(fact.hypothesis);
  field(fact.certainty);
}
template <FactOf<VoqRecord> Fact, class Field>
void each_field(Fact& rule, Field&& field) {
  field(rule.kind);
  field(rule.reversibility);
  field(rule.conclusion);
  field(rule.polarity1);
  field(rule.premise1);
  field(rule.polarity2);
  field(rule.premise2);
  field(rule.certainty);
}
template <FactOf<Definer> Fact, class Field>
void each_field(Fact& fact, Field&& field) {
  field(fact.variable);
  field(fact.expression);
}
template <FactOf<Evidence> Fact, class Field>
void each_field(Fact& fact, Field&& field) {
  field(fact.condition);
  field(fact.certainty);
}
template <FactOf<HypothesisNode> Fact, class Field>
void each_field(Fact& fact, Field&& field) {
  field(fact.text);
}
template <FactOf<InferSummary> Fact, class Field>
void each_field(Fact& fact, Field&& field) {
  field(fact.rule);
  field(fact.certainty);
}
template <FactOf<StackValue> Fact, class Field>
void each_field(Fact& fact, Field&& field) {
  field(fact.value);
}
template <FactOf<TerminalNode> Fact, class Field>
void each_field(Fact& fact, Field&& field) {
  field(fact.text);
}
template <FactOf<VarValue> Fact, class Field>
void each_field(Fact& fact, Field&& field) {
  field(fact.variable);
  field(fact.value);
}

}  // namespace voq
