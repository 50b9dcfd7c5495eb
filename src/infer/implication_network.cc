// Compiling the implications of a rule set into node-ordered ranges.
#include "infer/implication_network.h"

#include <algorithm>
#include <functional>
#include <span>

#include "kb/vocabulary.h"

namespace voq {
namespace {

// The slot's index comes from the lower bits of a hash, its check from these.
std::uint32_t high_half(std::size_t hash) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
}

std::size_t kind_count() {
  return implication_kinds().size();
}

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

ImplicationNetwork::NodeId ImplicationNetwork::node_of(std::string_view text) {
  if (!node_slots_.empty()) {
    const NodeId found = node_slots_[slot_of(text, std::hash<std::string_view>()(text))].node;
    if (found != unknown_node) return found;
  }
  return node_of_view(owned_texts_.emplace_back(text));
}

ImplicationNetwork::NodeId ImplicationNetwork::node_of_view(std::string_view text) {
  if (2 * (nodes_.size() + 1) > node_slots_.size()) grow_slots();
  const std::size_t hash = std::hash<std::string_view>()(text);
  Slot& slot = node_slots_[slot_of(text, hash)];
  if (slot.node != unknown_node) return slot.node;
  slot = {high_half(hash), static_cast<NodeId>(nodes_.size())};
  Node& node = nodes_.emplace_back();
  node.text = text;
  node.hash = hash;
  return slot.node;
}

std::size_t ImplicationNetwork::slot_of(std::string_view text, std::size_t hash) const {
  const std::size_t mask = node_slots_.size() - 1;
  const std::uint32_t high = high_half(hash);
  for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
    const Slot& slot = node_slots_[index];
    if (slot.node == unknown_node || (slot.hash_high == high && nodes_[slot.node].text == text))
      return index;
  }
}

void ImplicationNetwork::grow_slots() {
  node_slots_.assign(std::max<std::size_t>(64, 2 * node_slots_.size()), Slot{0, unknown_node});
  const std::size_t mask = node_slots_.size() - 1;
  for (NodeId node = 0; node < nodes_.size(); ++node) {
    std::size_t index = nodes_[node].hash & mask;
    while (node_slots_[index].node != unknown_node) index = (index + 1) & mask;
    node_slots_[index] = {high_half(nodes_[node].hash), node};
  }
}

std::pair<ImplicationNetwork::RuleId, ImplicationNetwork::RuleId> ImplicationNetwork::rules_of(
    NodeId node) {
  compile();
  const std::size_t first = kind_count() * node, last = first + kind_count();
  if (last >= kind_starts_.size()) return {0, 0};
  return {kind_starts_[first], kind_starts_[last]};
}

ImplicationNetwork::NodeId ImplicationNetwork::premise_of(RuleId rule, int premise) {
  NodeId& found = premise == 1 ? rules_[rule].premise1 : rules_[rule].premise2;
  if (found == unknown_node) {
    // A view of a voq fact or of a record the network keeps.
    const VoqRecord& record = *rules_[rule].record;
    found = node_of_view(premise == 1 ? record.premise1 : record.premise2);
  }
  return found;
}

const CompiledFormula& ImplicationNetwork::formula_of(RuleId rule, KnowledgeBase& kb) {
  std::unique_ptr<CompiledFormula>& formula = rules_[rule].formula;
  if (!formula)
    formula = std::make_unique<CompiledFormula>(compile_formula(kb, rules_[rule].record->premise1));
  return *formula;
}

bool ImplicationNetwork::is_terminal(NodeId node) {
  std::optional<bool>& terminal = nodes_[node].terminal;
  if (!terminal) terminal = kb_.is_terminal_node(nodes_[node].text);
  return *terminal;
}

// Facts stay where they are while they are in their table.
const VoqRecord* ImplicationNetwork::chain_record(const VoqRecord& fact,
                                                  const ImplicationKind& kind) {
  if (!needs_dummies(fact, kind)) return &fact;
  VoqRecord& record = made_records_.emplace_back(fact);
  record.polarity2 = dummy;
  record.premise2 = dummy;
  return &record;
}

// One pass numbers the conclusions and notes each fact's place, a second
// counts the rules of each node and kind, a third puts them in place: a
// stable counting sort, so each range keeps the order of table voq.
void ImplicationNetwork::compile() {
  if (compiled_) return;
  compiled_ = true;
  struct Placed {
    std::size_t slot;  // kind_count() * node + the kind's row
    const VoqRecord* fact;
    const ImplicationKind* kind;
  };
  const std::span<const ImplicationKind> kinds = implication_kinds();
  std::vector<Placed> placed;
  placed.reserve(kb_.voq.size());
  nodes_.reserve(nodes_.size() + 2 * kb_.voq.size());
  for (const VoqRecord& fact : kb_.voq.each())
    if (const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2))
      placed.push_back({kinds.size() * node_of_view(fact.conclusion) +
                            static_cast<std::size_t>(kind - kinds.data()),
                        &fact, kind});
  kind_starts_.assign(kinds.size() * nodes_.size() + 1, 0);
  for (const Placed& place : placed) ++kind_starts_[place.slot + 1];
  for (std::size_t slot = 1; slot < kind_starts_.size(); ++slot)
    kind_starts_[slot] += kind_starts_[slot - 1];
  std::vector<RuleId> next(kind_starts_.begin(), kind_starts_.end() - 1);
  rules_.resize(placed.size());
  for (const Placed& place : placed) {
    Rule& rule = rules_[next[place.slot]++];
    rule.record = chain_record(*place.fact, *place.kind);
    rule.kind = place.kind;
  }
}

}  // namespace voq
