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

// The items in the order of key_of, each key's items in their order; starts,
// when given, becomes where each key's items begin, with the end after the
// last key.
template <class Item, class KeyOf>
std::vector<Item> counting_sorted(const std::vector<Item>& items, std::size_t keys, KeyOf key_of,
                                  std::vector<ImplicationNetwork::RuleId>* starts = nullptr) {
  std::vector<ImplicationNetwork::RuleId> next(keys + 1, 0);
  for (const Item& item : items) ++next[key_of(item) + 1];
  for (std::size_t key = 1; key <= keys; ++key) next[key] += next[key - 1];
  if (starts) *starts = next;
  std::vector<Item> sorted(items.size());
  for (const Item& item : items) sorted[next[key_of(item)]++] = item;
  return sorted;
}

}  // namespace

std::pair<ImplicationNetwork::RuleId, ImplicationNetwork::RuleId> ImplicationNetwork::rules_of(
    NodeId node) {
  compile();
  node_data(node);  // and the one after it
  return {nodes_[node].first_rule, nodes_[node + 1].first_rule};
}

const CompiledFormula& ImplicationNetwork::formula_of(RuleId rule, KnowledgeBase& kb) {
  std::unique_ptr<CompiledFormula>& formula = rules_[rule].formula;
  if (!formula) {
    if (!formula_compiler_) formula_compiler_.emplace(kb);
    formula = std::make_unique<CompiledFormula>(
        formula_compiler_->compile(kb, rules_[rule].record->premise1));
  }
  return *formula;
}

// In one batch: a network of a million rules interns a million records.
// After every other use of the text store, as the interner holds its lock.
void ImplicationNetwork::intern_records() {
  std::vector<const VoqRecord*> records;
  records.reserve(rules_.size());
  for (const Rule& rule : rules_) records.push_back(rule.record);
  std::vector<InternedRecord> interned(rules_.size());
  TextInterner intern;
  InternedRecord::intern_all(records, interned.data(), intern);
  for (std::size_t rule = 0; rule < rules_.size(); ++rule) rules_[rule].interned = interned[rule];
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

// One pass notes each fact's kind and node; then two stable counting sorts,
// by kind and then by node, put the rules of each node together kind by
// kind, each kind in the order of table voq.
void ImplicationNetwork::compile() {
  if (compiled_) return;
  compiled_ = true;
  struct Placed {
    NodeId node;
    std::uint32_t kind;  // the row in implication_kinds()
    const VoqRecord* fact;
  };
  const std::span<const ImplicationKind> kinds = implication_kinds();
  std::vector<Placed> placed;
  placed.reserve(kb_.voq.size());
  std::size_t nodes = 0;
  for (const VoqRecord& fact : kb_.voq.each()) {
    if (const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2)) {
      placed.push_back(
          {fact.conclusion.id(), static_cast<std::uint32_t>(kind - kinds.data()), &fact});
      nodes = std::max<std::size_t>(nodes, fact.conclusion.id() + 1);
    }
  }
  const std::vector<Placed> by_kind =
      counting_sorted(placed, kinds.size(), [](const Placed& place) { return place.kind; });
  std::vector<RuleId> starts;
  placed = counting_sorted(
      by_kind, nodes, [](const Placed& place) { return place.node; }, &starts);
  rules_.resize(placed.size());
  node_data(static_cast<NodeId>(nodes));
  for (std::size_t node = 0; node < starts.size(); ++node) nodes_[node].first_rule = starts[node];
  note_terminals_and_answers();
  for (std::size_t at = 0; at < placed.size(); ++at) {
    rules_[at].record = chain_record(*placed[at].fact, kinds[placed[at].kind]);
    rules_[at].kind = &kinds[placed[at].kind];
  }
  intern_records();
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
