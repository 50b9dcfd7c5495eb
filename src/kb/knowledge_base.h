// The knowledge base: thirteen ordered fact tables that hold a rule set and the
// working state of a consultation. Every subsystem meets here; nothing else
// carries rule-set or consultation content between them.
#pragma once
#include <string>
#include <string_view>

#include "kb/fact_table.h"
#include "text/text_encoding.h"

namespace voq {

// The rule record of an implication, fields in stored order.
struct VoqRecord {
  std::string kind;
  std::string reversibility;
  std::string conclusion;
  std::string polarity1;
  std::string premise1;
  std::string polarity2;
  std::string premise2;
  double certainty = 0;
  bool operator==(const VoqRecord&) const = default;
};

struct AdjustFlag {
  bool operator==(const AdjustFlag&) const = default;
};
struct ConvStack {
  std::string token;
  bool operator==(const ConvStack&) const = default;
};
struct Danswer {
  std::string hypothesis;
  double certainty = 0;
  bool operator==(const Danswer&) const = default;
};
struct Definer {
  std::string variable;  // a symbol: compared by its text
  std::string expression;
  bool operator==(const Definer&) const = default;
};
struct Evidence {
  std::string condition;
  double certainty = 0;
  bool operator==(const Evidence&) const = default;
};
struct HypothesisNode {
  std::string text;
  bool operator==(const HypothesisNode&) const = default;
};
struct InferSummary {
  VoqRecord rule;
  double certainty = 0;
  bool operator==(const InferSummary&) const = default;
};
struct StackValue {
  double value = 0;
  bool operator==(const StackValue&) const = default;
};
struct TerminalNode {
  std::string text;
  bool operator==(const TerminalNode&) const = default;
};
struct VarValue {
  std::string variable;  // a symbol: compared by its text
  double value = 0;
  bool operator==(const VarValue&) const = default;
};

class KnowledgeBase {
 public:
  // All tables empty; the tables that keyed walks read are indexed by key.
  KnowledgeBase();

  // The thirteen tables, in their fixed numbering (the order of a rule file).
  FactTable<AdjustFlag> adjustflag;           // 1
  FactTable<ConvStack> convstack;             // 2, front = top
  FactTable<Danswer> danswer;                 // 3
  FactTable<VoqRecord> dbvoq;                 // 4
  FactTable<Definer> definer;                 // 5
  FactTable<Evidence> evidence;               // 6, newest first
  FactTable<HypothesisNode> hypothesis_node;  // 7
  FactTable<VoqRecord> voq;                   // 8
  FactTable<InferSummary> infer_summary;      // 9
  FactTable<StackValue> stackvalue;           // 10, front = top
  FactTable<VoqRecord> tdbvoq;                // 11
  FactTable<TerminalNode> terminal_node;      // 12
  FactTable<VarValue> varvalue;               // 13

  // Keyed walks, front to end; each delivers whole facts and costs in
  // proportion to the facts of its key, not to the table.
  FactTable<Definer>::Walk definer_of(std::string_view variable) const;
  FactTable<Evidence>::Walk evidence_of(std::string_view condition) const;
  bool is_hypothesis_node(std::string_view text) const;
  bool is_terminal_node(std::string_view text) const;
  FactTable<VoqRecord>::Walk voq_by_kind_and_conclusion(std::string_view kind,
                                                        std::string_view conclusion) const;
  FactTable<VoqRecord>::Walk voq_by_kind_conclusion_and_premise2(std::string_view kind,
                                                                 std::string_view conclusion,
                                                                 std::string_view polarity2,
                                                                 std::string_view premise2) const;
  // The facts whose nested rule concludes the text.
  FactTable<InferSummary>::Walk infer_summary_of(std::string_view conclusion) const;
  FactTable<VarValue>::Walk varvalue_of(std::string_view variable) const;
  bool adjustflag_present() const { return !adjustflag.empty(); }

  // The encoding of the file the rule set was loaded from, and so the one
  // it is saved in; a new rule set is code page 437.
  TextEncoding file_encoding = TextEncoding::cp437;

  // evidence, dbvoq, tdbvoq, infer_summary, adjustflag, danswer, varvalue.
  void clear_consultation_state();
  // voq, terminal_node, hypothesis_node, definer; the file encoding too.
  void clear_rule_set();
  // convstack, stackvalue.
  void clear_formula_stacks();
  // All thirteen: consultation state, then rule set, then formula stacks.
  void clear_all_tables();
};

}  // namespace voq
