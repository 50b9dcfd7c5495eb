// Compiling the implications of a rule set into node-ordered ranges.
#include "infer/implication_network.h"

#include <algorithm>
#include <span>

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

// The applied facts are noted kind by kind in table order, and a counting
// sort by node, the kinds one after another, puts each node's rules together
// kind by kind, each kind in the order of table voq. Their records are
// interned on another thread from then on.
void ImplicationNetwork::compile() {
  if (compiled_) return;
  compiled_ = true;
  const std::size_t texts = text_count();
  std::size_t nodes = 0;
  const PlacedByKind placed = placed_facts(nodes);
  std::size_t rules = 0;
  for (const std::vector<Placed>& of_kind : placed) rules += of_kind.size();
  nodes_.resize(std::max(texts, nodes + 1) + 1, Node{.first_rule = static_cast<RuleId>(rules)});
  place_rules(placed, nodes);
  records_.emplace(rules_.size(), [this](std::size_t rule) { return *rules_[rule].record; });
  note_terminals_and_answers();
}

ImplicationNetwork::PlacedByKind ImplicationNetwork::placed_facts(std::size_t& nodes) const {
  PlacedByKind placed(kinds_.size());
  kb_.voq.each_in_place([&](const VoqRecord& fact) {
    if (const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2)) {
      placed[static_cast<std::size_t>(kind - kinds_.data())].push_back(
          {fact.conclusion.id(), &fact});
      nodes = std::max<std::size_t>(nodes, fact.conclusion.id() + 1);
    }
  });
  return placed;
}

// How many facts ahead of the one placed its fact is fetched.
constexpr std::size_t fetch_distance = 16;

// Fills rules_, rule_kinds_ and each node's first rule.
void ImplicationNetwork::place_rules(const PlacedByKind& placed, std::size_t nodes) {
  std::vector<RuleId> next(nodes + 1, 0);
  for (const std::vector<Placed>& of_kind : placed)
    for (const Placed& place : of_kind) ++next[place.node + 1];
  for (std::size_t node = 1; node <= nodes; ++node) next[node] += next[node - 1];
  for (std::size_t node = 0; node <= nodes; ++node) nodes_[node].first_rule = next[node];
  rules_.resize(next[nodes]);
  rule_kinds_.resize(next[nodes]);
  for (std::size_t kind = 0; kind < placed.size(); ++kind) {
    const std::vector<Placed>& of_kind = placed[kind];
    for (std::size_t index = 0; index < of_kind.size(); ++index) {
      // The facts are read again here, after a pass over them all.
      if (index + fetch_distance < of_kind.size())
        fetch_ahead(of_kind[index + fetch_distance].fact);
      const Placed& place = of_kind[index];
      const RuleId at = next[place.node]++;
      const VoqRecord* record = chain_record(*place.fact, kinds_[kind]);
      rules_[at] = {record, {record->premise1.id(), record->premise2.id()}};
      rule_kinds_[at] = static_cast<std::uint8_t>(kind);
    }
  }
}

void ImplicationNetwork::note_terminals_and_answers() {
  for (const TerminalNode& terminal : kb_.terminal_node.each())
    node_data(terminal.text.id()).terminal = true;
  // Front to end is newest first: the first fact of a condition is its answer.
  for (const Evidence& answer : kb_.evidence.each())
    if (!node_data(answer.condition.id()).answered)
      keep_answer(answer.condition.id(), answer.certainty);
}

}  // namespace voq
