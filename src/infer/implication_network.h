// The implications of a loaded rule set compiled over node numbers for one
// consultation: each node's implications as a range of rule numbers, kind by
// kind and in table order within a kind, with their why-chain records made
// once, which nodes are terminal nodes and the answers evidence holds. The
// network numbers the nodes itself, in the order voq first names them, so
// that the nodes a rule set chains together lie together in its arrays
// however the texts were interned; terminal nodes voq does not name come
// after, and any other text gets a number when it is first asked about. The
// network is compiled in a few passes over voq, terminal_node and evidence
// when it is first asked about a node, so a consultation without hypotheses
// costs nothing here; the records infer_summary takes are interned on
// threads of their own from then on.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "infer/record_interning.h"
#include "kb/fetch_ahead.h"
#include "kb/implication_kinds.h"
#include "kb/knowledge_base.h"
#include "relnevl1/relational_expression.h"

namespace voq {

class ImplicationNetwork {
 public:
  using NodeId = std::uint32_t;
  using RuleId = std::uint32_t;

  // An implication as the evaluator applies it: the record that goes on the
  // why chain and into infer_summary, which is the voq fact itself unless the
  // fact holds more than "dummy" where its kind has no second premise.
  // Made empty without a value, so that a vector of rules grows without
  // writing them: the compilation writes each rule once, where it belongs.
  struct Rule {
    Rule() {}  // NOLINT(modernize-use-equals-default): = default would zero them
    Rule(const VoqRecord* rule_record, NodeId premise1, NodeId premise2)
        : record(rule_record), premises{premise1, premise2} {}
    const VoqRecord* record;
    NodeId premises[2];  // the record's, read here without reaching the record
  };

  // The rule set of the knowledge base, which must not change while the
  // network is in use: the network holds views of its facts.
  explicit ImplicationNetwork(const KnowledgeBase& kb) : kb_(kb) {}
  ImplicationNetwork(const ImplicationNetwork&) = delete;
  ImplicationNetwork& operator=(const ImplicationNetwork&) = delete;

  // Compiles the network now, if it is not yet, instead of at the first
  // question about a node.
  void compile() {
    if (!compiled_) compile_now();
  }

  // The node of the text, numbered now if it has no number yet. Every node
  // comes from here, after the compilation, so the calls that take a node
  // find it compiled.
  NodeId node_of(Text text) {
    compile();
    return number(text);
  }
  // The same without numbering: a number no node has when the text has none
  // yet, which the prefetches pass over.
  NodeId known_node_of(Text text) const {
    return text.id() < node_numbers_.size() ? node_numbers_[text.id()] : no_node;
  }
  // Asks the processor to fetch where node_of and known_node_of look the
  // text up: a rule set's texts lie all over that table.
  void prefetch_node_of(Text text) const {
    if (text.id() < node_numbers_.size()) fetch_ahead(&node_numbers_[text.id()]);
  }
  Text node_text(NodeId node) const { return node_texts_[node]; }
  // The nodes numbered so far.
  std::size_t nodes() const { return node_texts_.size(); }
  std::string_view text_of(NodeId node) const { return node_text(node).view(); }

  // The implications that conclude the node as the range [first, last) of
  // rule numbers: kind by kind in the order of implication_kinds(), front to
  // end of voq within a kind. That order decides which question the user sees
  // first and the order in which contributions are combined.
  std::pair<RuleId, RuleId> rules_of(NodeId node) const {
    return {nodes_[node].first_rule, nodes_[node + 1].first_rule};
  }
  bool compiled() const { return compiled_; }
  const Rule& rule(RuleId rule) const { return rules_[rule]; }
  const ImplicationKind& kind_of(RuleId rule) const { return kinds_[rule_kinds_[rule]]; }
  // The node of a rule's first or second premise.
  NodeId premise_of(RuleId rule, int premise) const { return rules_[rule].premises[premise - 1]; }
  // Asks the processor to fetch what evaluating the premises of the rules
  // will read first, so that the waits for memory of a node's premises
  // overlap instead of following one another.
  void prefetch_premises(RuleId first, RuleId last) const {
    for (RuleId rule = first; rule != last; ++rule)
      for (const NodeId premise : rules_[rule].premises) {
        fetch_ahead(&nodes_[premise]);
        fetch_ahead(&nodes_[premise + 1]);  // where its rules end
      }
  }

  // Asks the processor to fetch ahead what evaluating the node will read
  // first, in three stages: 0 the node's data, 1 its rules, 2 their records
  // and the data of their premises. Each stage reads what the one before it
  // fetched, so a caller that evaluates nodes one after another asks for
  // each stage a node later than for the one before. Nothing is fetched
  // before the compilation.
  void prefetch(NodeId node, int stage) const;

  // The rule's record as infer_summary holds it. The records are interned
  // while the consultation goes on; this waits for the rule's if need be.
  InternedRecord interned_of(RuleId rule) { return (*records_)[rule_places_[rule]]; }

  // The formula of a formula rule. The first call starts converting every
  // formula ahead on a thread of its own; convstack must be empty then, as
  // it is after the formula stacks are cleared.
  const CompiledFormula& formula_of(RuleId rule, KnowledgeBase& kb);

  // Stops the work the network does on threads of its own and waits for
  // them; the network answers nothing from then on. What it holds is left
  // as it is, for a caller about to end the process without freeing it.
  void stop_work();

  bool is_terminal(NodeId node) const { return nodes_[node].terminal; }
  // Whether the node is on the path of the evaluation under way, which marks
  // it while the node waits for its premises.
  bool& on_path(NodeId node) { return nodes_[node].on_path; }

  // The answer the node's evidence holds: the newest evidence fact's at the
  // compilation, or the one given since and kept here. Evidence of a node is
  // only ever added when it has none, and only by a question the evaluation
  // asks, which keeps its answer here.
  std::optional<double> answer_of(NodeId node) const {
    const Node& data = nodes_[node];
    return data.answered ? std::optional<double>(data.answer) : std::nullopt;
  }
  void keep_answer(NodeId node, double answer) {
    Node& data = nodes_[node];
    data.answer = answer;
    data.answered = true;
  }

 private:
  // The nodes an applied fact of voq names: its conclusion, and the nodes
  // the rule's premises are evaluated as.
  struct NamedNodes {
    NodeId conclusion;
    NodeId premises[2];
  };

  // What an evaluation reads of a node sits together, in 16 bytes: the
  // rules of node n are [nodes_[n].first_rule, nodes_[n + 1].first_rule).
  // Made empty without a value, as a rule is.
  struct Node {
    Node() {}  // NOLINT(modernize-use-equals-default): = default would zero them
    // A node not answered, terminal or on the path whose rules start there.
    explicit Node(RuleId first)
        : answer(0), first_rule(first), answered(false), terminal(false), on_path(false) {}
    double answer;
    RuleId first_rule;
    bool answered;
    bool terminal;
    bool on_path;
  };

  static constexpr NodeId no_node = ~NodeId{0};

  // Gives the text a node if it has none: after the compilation, one that
  // concludes nothing, made at once.
  NodeId number(Text text);
  void compile_now();

  // The applied facts of voq in parts of their places, walked side by side.
  struct Walks {
    const FactTable<VoqRecord>& voq;
    std::size_t parts;
    template <class Visit, class Fetch>
    void each_applied(std::size_t part, Visit visit, Fetch fetch) const;
  };
  struct NamedTexts {
    Text texts[3];
    int count;
  };
  template <class NodeOf>
  static NamedNodes named_nodes(const VoqRecord& fact, const ImplicationKind& kind, NodeOf node_of);
  static NamedTexts named_texts(const VoqRecord& fact, const ImplicationKind& kind);
  void fetch_numbers(const VoqRecord& fact) const;
  // Arrays made once, of a size known then, that the compilation's parts
  // write before anything reads them.
  template <class T>
  using Array = std::unique_ptr<T[]>;
  Array<RuleId> find_first_places(const Walks& walks);
  void number_nodes(const Walks& walks);
  Array<RuleId> start_ranges(std::size_t parts, const Array<RuleId>& counts);
  void place_rules(const Walks& walks, Array<RuleId>& next);
  void order_rules(NodeId node);
  void number_other_terminals();
  void note_terminals_and_answers();
  void mark_terminals();
  std::size_t terminal_parts() const;
  template <class Visit>
  void each_terminal(Visit visit) const;
  static const VoqRecord* chain_record(const VoqRecord& fact, const ImplicationKind& kind,
                                       std::deque<VoqRecord>& made);
  VoqRecord chain_record_at(std::size_t place) const;

  const KnowledgeBase& kb_;
  std::vector<NodeId> node_numbers_;  // by text id; no_node for a text without one
  std::vector<Text> node_texts_;      // by node
  std::vector<Node> nodes_;
  bool compiled_ = false;
  const std::span<const ImplicationKind> kinds_ = implication_kinds();
  std::vector<Rule> rules_;         // node by node, kind by kind within a node
  Array<std::uint8_t> rule_kinds_;  // the rows in kinds_ of rules_
  // Made a walk's part at a time, in deques: the rules point into them.
  std::vector<std::deque<VoqRecord>> made_records_;
  // Of rules_, at the first formula; before the compiler, whose thread fills them.
  std::vector<std::unique_ptr<CompiledFormula>> formulas_;
  std::optional<FormulaCompiler> formula_compiler_;  // at the first formula
  Array<std::uint32_t> rule_places_;                 // of rules_, among voq's facts
  // By the places of voq's facts; last, so that it stops first.
  std::optional<RecordInterning> records_;
};

}  // namespace voq
