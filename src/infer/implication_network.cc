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

// The record that goes on the why chain and into infer_summary.
VoqRecord chain_record_of(const VoqRecord& fact, const ImplicationKind& kind) {
  VoqRecord record = fact;
  if (needs_dummies(fact, kind)) record.polarity2 = record.premise2 = dummy;
  return record;
}

}  // namespace

std::pair<ImplicationNetwork::RuleId, ImplicationNetwork::RuleId> ImplicationNetwork::rules_of(
    NodeId node) {
  compile();
  node_data(node);  // and the one after it
  return {nodes_[node].first_rule, nodes_[node + 1].first_rule};
}

// Every formula is converted ahead from the first one on, on a thread of its
// own, in the order of the rules; one that the consultation comes to first
// is converted as it comes. With an empty convstack a formula always
// converts the same.
const CompiledFormula& ImplicationNetwork::formula_of(RuleId rule, KnowledgeBase& kb) {
  if (!formula_compiler_) {
    formula_compiler_.emplace(kb);
    std::vector<FormulaJob> jobs(rules_.size());
    for (std::size_t at = 0; at < rules_.size(); ++at)
      if (rules_[at].kind->contribution == Contribution::formula)
        jobs[at] = {rules_[at].record->premise1, &rules_[at].formula};
    formula_compiler_->compile_ahead(kb, std::move(jobs));
  }
  return formula_compiler_->formula_of_job(rule);
}

// Facts stay where they are while they are in their table.
const VoqRecord* ImplicationNetwork::chain_record(const VoqRecord& fact,
                                                  const ImplicationKind& kind) {
  if (!needs_dummies(fact, kind)) return &fact;
  return &made_records_.emplace_back(chain_record_of(fact, kind));
}

// The applied facts are noted in table order; their records are interned
// on another thread from then on. A counting sort by node, one pass per kind,
// puts each node's rules together kind by kind, each kind in the order of
// table voq.
void ImplicationNetwork::compile() {
  if (compiled_) return;
  compiled_ = true;
  const std::size_t texts = text_count();
  std::size_t nodes = 0;
  placed_ = placed_facts(nodes);
  records_.emplace(placed_.size(), [this](std::size_t index) {
    return chain_record_of(*placed_[index].fact, implication_kinds()[placed_[index].kind]);
  });
  nodes_.resize(std::max(texts, nodes + 1) + 1,
                Node{.first_rule = static_cast<RuleId>(placed_.size())});
  place_rules(nodes);
  note_terminals_and_answers();
}

std::vector<ImplicationNetwork::Placed> ImplicationNetwork::placed_facts(std::size_t& nodes) const {
  const std::span<const ImplicationKind> kinds = implication_kinds();
  std::vector<Placed> placed;
  placed.reserve(kb_.voq.size());
  kb_.voq.each_in_place([&](const VoqRecord& fact) {
    if (const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2)) {
      placed.push_back(
          {fact.conclusion.id(), static_cast<std::uint32_t>(kind - kinds.data()), &fact});
      nodes = std::max<std::size_t>(nodes, fact.conclusion.id() + 1);
    }
  });
  return placed;
}

// Fills rules_, sources_ and each node's first rule.
void ImplicationNetwork::place_rules(std::size_t nodes) {
  const std::vector<Placed>& placed = placed_;
  std::vector<RuleId> next(nodes + 1, 0);
  for (const Placed& place : placed) ++next[place.node + 1];
  for (std::size_t node = 1; node <= nodes; ++node) next[node] += next[node - 1];
  for (std::size_t node = 0; node <= nodes; ++node) nodes_[node].first_rule = next[node];
  rules_.resize(placed.size());
  sources_.resize(placed.size());
  const std::span<const ImplicationKind> kinds = implication_kinds();
  for (std::uint32_t kind = 0; kind < kinds.size(); ++kind) {
    for (std::uint32_t source = 0; source < placed.size(); ++source) {
      const Placed& place = placed[source];
      if (place.kind != kind) continue;
      const RuleId at = next[place.node]++;
      Rule& rule = rules_[at];
      rule.record = chain_record(*place.fact, kinds[kind]);
      rule.kind = &kinds[kind];
      rule.premises[0] = rule.record->premise1.id();
      rule.premises[1] = rule.record->premise2.id();
      sources_[at] = source;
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
