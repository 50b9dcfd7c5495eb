// Compiling the implications of a rule set into node-ordered ranges.
#include "infer/implication_network.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>

#include "kb/vocabulary.h"

namespace voq {

namespace {

bool has_dummy_second_premise(const VoqRecord& fact) {
  return fact.polarity2 == dummy && fact.premise2 == dummy;
}

// Whether the record that goes on the why chain and into infer_summary
// differs from the fact: a kind with one premise carries "dummy" for a
// second premise whatever is stored.
bool needs_dummies(const VoqRecord& fact, const ImplicationKind& kind) {
  return kind.premises == 1 && !has_dummy_second_premise(fact);
}

}  // namespace

std::pair<ImplicationNetwork::RuleId, ImplicationNetwork::RuleId> ImplicationNetwork::rules_of(
    NodeId node) {
  compile();
  node_data(node);  // and the one after it
  return {nodes_[node].first_rule, nodes_[node + 1].first_rule};
}

ImplicationNetwork::NodeId ImplicationNetwork::number(Text text) {
  if (text.id() >= node_numbers_.size())
    node_numbers_.resize(std::max<std::size_t>(text.id() + 1, text_count()), no_node);
  NodeId& node = node_numbers_[text.id()];
  if (node == no_node) {
    node = static_cast<NodeId>(node_texts_.size());
    node_texts_.push_back(text);
  }
  return node;
}

void ImplicationNetwork::prefetch(NodeId node, int stage) const {
  if (std::size_t{node} + 1 >= nodes_.size()) return;
  if (stage == 0) {
    fetch_ahead(&nodes_[node]);
    fetch_ahead(&nodes_[node + 1]);
    return;
  }
  const RuleId first = nodes_[node].first_rule, last = nodes_[node + 1].first_rule;
  if (stage == 1) {
    for (RuleId rule = first; rule != last; ++rule) fetch_ahead(&rules_[rule]);
    return;
  }
  for (RuleId rule = first; rule != last; ++rule) fetch_ahead(rules_[rule].record);
  prefetch_premises(first, last);
}

// Every formula is converted ahead from the first one on, on a thread of its
// own, in the order of the rules; one that the consultation comes to first
// is converted as it comes. With an empty convstack a formula always
// converts the same.
const CompiledFormula& ImplicationNetwork::formula_of(RuleId rule, KnowledgeBase& kb) {
  if (!formula_compiler_) {
    formula_compiler_.emplace(kb);
    formulas_.resize(rules_.size());
    std::vector<FormulaJob> jobs(rules_.size());
    for (RuleId at = 0; at < rules_.size(); ++at)
      if (kind_of(at).contribution == Contribution::formula)
        jobs[at] = {rules_[at].record->premise1, &formulas_[at]};
    formula_compiler_->compile_ahead(kb, std::move(jobs));
  }
  return formula_compiler_->formula_of_job(rule);
}

void ImplicationNetwork::stop_work() {
  records_.reset();
  if (formula_compiler_) formula_compiler_->stop_converting_ahead();
}

// Facts stay where they are while they are in their table.
const VoqRecord* ImplicationNetwork::chain_record(const VoqRecord& fact,
                                                  const ImplicationKind& kind) {
  if (!needs_dummies(fact, kind)) return &fact;
  VoqRecord& record = made_records_.emplace_back(fact);
  record.polarity2 = record.premise2 = dummy;
  return &record;
}

// The applied facts are walked twice in table order: the first walk numbers
// the nodes and counts each one's rules, the second puts each rule at its
// node's next place. A node's rules are then in table order, and those of
// a node with rules of more than one kind are put kind by kind, keeping
// table order within a kind. Their records are interned on another thread
// from then on.
void ImplicationNetwork::compile() {
  if (compiled_) return;
  compiled_ = true;
  node_numbers_.assign(text_count(), no_node);
  node_texts_.reserve(text_count());
  std::vector<RuleId> next = number_nodes();
  place_rules(next);
  records_.emplace(rules_.size(), [this](std::size_t rule) { return *rules_[rule].record; });
  note_terminals_and_answers();
}

// A formula is no node, and a premise that is not evaluated stands as the
// conclusion, which the evaluation reads anyway, for the prefetches.
template <class NodeOf>
ImplicationNetwork::NamedNodes ImplicationNetwork::named_nodes(const VoqRecord& fact,
                                                               const ImplicationKind& kind,
                                                               NodeOf node_of) {
  const NodeId conclusion = node_of(fact.conclusion);
  const NodeId first =
      kind.contribution == Contribution::formula ? conclusion : node_of(fact.premise1);
  const NodeId second = kind.premises == 2 ? node_of(fact.premise2) : conclusion;
  return {conclusion, {first, second}};
}

// The texts' places in node_numbers_ lie all over it.
void ImplicationNetwork::fetch_numbers(const VoqRecord& fact) const {
  for (const Text text : {fact.conclusion, fact.premise1, fact.premise2}) prefetch_node_of(text);
}

// Numbers the nodes as the facts name them, and makes nodes_ with each
// node's first rule; gives the same firsts, which place_rules moves on.
std::vector<ImplicationNetwork::RuleId> ImplicationNetwork::number_nodes() {
  // A node for each text at most, unless texts are interned meanwhile.
  std::vector<RuleId> counts(text_count() + 1, 0);
  const auto number_text = [this](Text text) { return number(text); };
  kb_.voq.each_in_place(
      [&](const VoqRecord& fact) {
        if (const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2)) {
          const NodeId conclusion = named_nodes(fact, *kind, number_text).conclusion;
          if (conclusion >= counts.size()) counts.resize(node_texts_.size(), 0);
          ++counts[conclusion];
        }
      },
      [this](const VoqRecord& fact) { fetch_numbers(fact); });
  counts.resize(node_texts_.size() + 1, 0);
  nodes_.resize(counts.size());
  RuleId first = 0;
  for (std::size_t node = 0; node < counts.size(); ++node) {
    nodes_[node].first_rule = first;
    first += std::exchange(counts[node], first);
  }
  return counts;
}

// Fills rules_ and rule_kinds_, kind by kind within a node.
void ImplicationNetwork::place_rules(std::vector<RuleId>& next) {
  rules_.resize(nodes_.back().first_rule);
  rule_kinds_.resize(rules_.size());
  std::vector<NodeId> mixed;  // nodes with a rule placed after one of a later kind
  const auto numbered = [this](Text text) { return node_numbers_[text.id()]; };
  kb_.voq.each_in_place(
      [&](const VoqRecord& fact) {
        if (const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2)) {
          const NamedNodes nodes = named_nodes(fact, *kind, numbered);
          const RuleId at = next[nodes.conclusion]++;
          const auto row = static_cast<std::uint8_t>(kind - kinds_.data());
          if (at != nodes_[nodes.conclusion].first_rule && rule_kinds_[at - 1] > row)
            mixed.push_back(nodes.conclusion);
          rules_[at] = {chain_record(fact, *kind), {nodes.premises[0], nodes.premises[1]}};
          rule_kinds_[at] = row;
        }
      },
      [this](const VoqRecord& fact) { fetch_numbers(fact); });
  std::sort(mixed.begin(), mixed.end());
  mixed.erase(std::unique(mixed.begin(), mixed.end()), mixed.end());
  for (const NodeId node : mixed) order_by_kind(node);
}

// Most nodes have a few rules, which are put in order where they are, one
// at a time; a node with many goes through a sort. Both keep table order
// within a kind.
void ImplicationNetwork::order_by_kind(NodeId node) {
  constexpr RuleId most_put_one_at_a_time = 16;
  const RuleId first = nodes_[node].first_rule, last = nodes_[node + 1].first_rule;
  if (last - first > most_put_one_at_a_time) {
    std::vector<std::pair<std::uint8_t, Rule>> rules;
    for (RuleId rule = first; rule != last; ++rule)
      rules.push_back({rule_kinds_[rule], rules_[rule]});
    std::stable_sort(rules.begin(), rules.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    for (RuleId rule = first; rule != last; ++rule)
      std::tie(rule_kinds_[rule], rules_[rule]) = rules[rule - first];
    return;
  }
  for (RuleId next = first + 1; next < last; ++next) {
    const std::uint8_t kind = rule_kinds_[next];
    const Rule rule = rules_[next];
    RuleId at = next;
    for (; at > first && rule_kinds_[at - 1] > kind; --at) {
      rule_kinds_[at] = rule_kinds_[at - 1];
      rules_[at] = rules_[at - 1];
    }
    rule_kinds_[at] = kind;
    rules_[at] = rule;
  }
}

// Only a terminal node's answer is ever read, so evidence of a text that
// has no node by then is passed over.
void ImplicationNetwork::note_terminals_and_answers() {
  kb_.terminal_node.each_in_place(
      [this](const TerminalNode& terminal) { node_data(number(terminal.text)).terminal = true; },
      [this](const TerminalNode& terminal) { prefetch_node_of(terminal.text); });
  // Front to end is newest first: the first fact of a condition is its answer.
  for (const Evidence& answer : kb_.evidence.each())
    if (const NodeId node = known_node_of(answer.condition); node != no_node)
      if (!node_data(node).answered) keep_answer(node, answer.certainty);
}

}  // namespace voq
