// The knowledge base: thirteen ordered fact tables that hold a rule set and the
// working state of a consultation. Every subsystem meets here; nothing else
// carries rule-set or consultation content between them.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "kb/fact_table.h"
#include "kb/text.h"
#include "text/text_encoding.h"

namespace voq {

// The rule record of an implication, fields in stored order.
struct VoqRecord {
  Text kind;
  Text reversibility;
  Text conclusion;
  Text polarity1;
  Text premise1;
  Text polarity2;
  Text premise2;
  double certainty = 0;
  bool operator==(const VoqRecord&) const = default;
};

// A rule record interned as the bytes of its fields, so that a fact holding
// one (infer_summary, a record per application) holds a text id rather than
// a copy. Equal to another when their records are equal.
class InternedRecord {
 public:
  // The record of empty texts and certainty zero.
  InternedRecord() = default;
  InternedRecord(const VoqRecord& record);  // NOLINT(google-explicit-constructor)
  // The record of these fields, in stored order.
  InternedRecord(Text kind, Text reversibility, Text conclusion, Text polarity1, Text premise1,
                 Text polarity2, Text premise2, double certainty)
      : InternedRecord(VoqRecord{kind, reversibility, conclusion, polarity1, premise1, polarity2,
                                 premise2, certainty}) {}
  // Interned through the interner, for a loader that holds one.
  InternedRecord(const VoqRecord& record, TextInterner& intern);
  // Many records at once, interned[i] the record of records[i], as one call
  // each would give but with the store's memory fetched ahead.
  static void intern_all(std::span<const VoqRecord> records, InternedRecord* interned,
                         TextInterner& intern);

  VoqRecord record() const;
  operator VoqRecord() const { return record(); }  // NOLINT(google-explicit-constructor)
  // rule->conclusion reads a field of the record.
  struct Fields {
    VoqRecord record;
    const VoqRecord* operator->() const { return &record; }
  };
  Fields operator->() const { return {record()}; }
  VoqRecord operator*() const { return record(); }

  friend bool operator==(InternedRecord a, InternedRecord b) {
    return a.bytes_ == b.bytes_ || a.record() == b.record();  // -0 and 0 differ in bytes
  }
  friend bool operator==(InternedRecord a, const VoqRecord& b) { return a.record() == b; }

 private:
  Text bytes_;  // empty for the default record
};

struct AdjustFlag {
  bool operator==(const AdjustFlag&) const = default;
};
struct ConvStack {
  std::string token;
  bool operator==(const ConvStack&) const = default;
};
struct Danswer {
  Text hypothesis;
  double certainty = 0;
  bool operator==(const Danswer&) const = default;
};
struct Definer {
  Text variable;
  Text expression;
  bool operator==(const Definer&) const = default;
};
struct Evidence {
  Text condition;
  double certainty = 0;
  bool operator==(const Evidence&) const = default;
};
struct HypothesisNode {
  Text text;
  bool operator==(const HypothesisNode&) const = default;
};
struct InferSummary {
  InternedRecord rule;
  double certainty = 0;
  bool operator==(const InferSummary&) const = default;
};
struct StackValue {
  double value = 0;
  bool operator==(const StackValue&) const = default;
};
struct TerminalNode {
  Text text;
  bool operator==(const TerminalNode&) const = default;
};
struct VarValue {
  Text variable;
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
  FactTable<Definer>::Walk definer_of(Text variable) const;
  FactTable<Evidence>::Walk evidence_of(Text condition) const;
  bool is_hypothesis_node(Text text) const;
  bool is_terminal_node(Text text) const;
  FactTable<TerminalNode>::Walk terminal_nodes_of(Text text) const;
  FactTable<VoqRecord>::Walk voq_by_kind_and_conclusion(Text kind, Text conclusion) const;
  FactTable<VoqRecord>::Walk voq_by_kind_conclusion_and_premise2(Text kind, Text conclusion,
                                                                 Text polarity2,
                                                                 Text premise2) const;
  // The facts whose nested rule concludes the text.
  FactTable<InferSummary>::Walk infer_summary_of(Text conclusion) const;
  FactTable<VarValue>::Walk varvalue_of(Text variable) const;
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
