// The implications of a loaded rule set compiled over node numbers for one
// consultation: each node's implications as a range of rule numbers, kind by
// kind and in table order within a kind, with their why-chain records made
// once. The
// network is compiled in one pass over voq when a node's implications are
// first asked for, so a consultation without hypotheses costs nothing here.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kb/implication_kinds.h"
#include "kb/knowledge_base.h"
#include "relnevl1/relational_expression.h"

namespace voq {

class ImplicationNetwork {
 public:
  using NodeId = std::uint32_t;
  using RuleId = std::uint32_t;
  static constexpr NodeId unknown_node = ~NodeId{0};  // a node not yet looked up, an empty slot

  // An implication as the evaluator applies it: the record that goes on the
  // why chain and into infer_summary, which is the voq fact itself unless the
  // fact holds more than "dummy" where its kind has no second premise.
  struct Rule {
    const VoqRecord* record = nullptr;
    const ImplicationKind* kind = nullptr;
    NodeId premise1 = unknown_node, premise2 = unknown_node;  // found at the rule's first use
    std::unique_ptr<CompiledFormula> formula;                 // of a formula rule, at its first use
  };

  // The rule set of the knowledge base, which must not change while the
  // network is in use: the network holds views of its texts.
  explicit ImplicationNetwork(const KnowledgeBase& kb) : kb_(kb) {}
  ImplicationNetwork(const ImplicationNetwork&) = delete;
  ImplicationNetwork& operator=(const ImplicationNetwork&) = delete;

  // The node of a text, made when new; the text is copied.
  NodeId node_of(std::string_view text);
  std::string_view text_of(NodeId node) const { return nodes_[node].text; }
  std::size_t node_count() const { return nodes_.size(); }

  // The implications that conclude the node as the range [first, last) of
  // rule numbers: kind by kind in the order of implication_kinds(), front to
  // end of voq within a kind. That order decides which question the user sees
  // first and the order in which contributions are combined.
  std::pair<RuleId, RuleId> rules_of(NodeId node);
  const Rule& rule(RuleId rule) const { return rules_[rule]; }
  // The node of a rule's first or second premise.
  NodeId premise_of(RuleId rule, int premise);

  // The formula of a formula rule, converted at its first use; convstack
  // must be empty then, as it is after the formula stacks are cleared.
  const CompiledFormula& formula_of(RuleId rule, KnowledgeBase& kb);

  bool is_terminal(NodeId node);
  // The answer the node's evidence holds, found or given once and then kept:
  // evidence of a node is only ever added when it has none.
  std::optional<double>& answer_of(NodeId node) { return nodes_[node].answer; }

 private:
  struct Node {
    std::string_view text;
    std::size_t hash = 0;
    std::optional<bool> terminal;  // looked up at the first need
    std::optional<double> answer;
  };

  // A text held in the knowledge base, which outlives the network, or in
  // owned_texts_.
  NodeId node_of_view(std::string_view text);
  // The slot of the text in node_slots_: its node's, or the empty one where
  // it would go.
  std::size_t slot_of(std::string_view text, std::size_t hash) const;
  void grow_slots();
  void compile();
  const VoqRecord* chain_record(const VoqRecord& fact, const ImplicationKind& kind);

  const KnowledgeBase& kb_;
  std::vector<Node> nodes_;
  // The nodes by text: open addressing, at most half full. A slot keeps
  // the upper half of its text's hash, so that a probe rarely has to read the
  // node and its text.
  struct Slot {
    std::uint32_t hash_high = 0;
    NodeId node;
  };
  std::vector<Slot> node_slots_;
  std::deque<std::string> owned_texts_;
  bool compiled_ = false;
  // The rules of node n and the kind of row k are [kind_starts_[K n + k],
  // kind_starts_[K n + k + 1]) for K kinds; nodes made after the compilation
  // conclude nothing.
  std::vector<RuleId> kind_starts_;
  std::vector<Rule> rules_;
  std::deque<VoqRecord> made_records_;  // a deque: the rules point into it
};

}  // namespace voq
