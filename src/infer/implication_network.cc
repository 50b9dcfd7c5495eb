// Compiling the implications of a rule set into node-ordered ranges.
#include "infer/implication_network.h"

#include <algorithm>
#include <span>

#include "kb/vocabulary.h"

namespace voq {
namespace {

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

std::pair<ImplicationNetwork::RuleId, ImplicationNetwork::RuleId> ImplicationNetwork::rules_of(
    NodeId node) {
  compile();
  const std::size_t first = kind_count() * node, last = first + kind_count();
  if (last >= kind_starts_.size()) return {0, 0};
  return {kind_starts_[first], kind_starts_[last]};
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

// One pass notes each fact's place, a second counts the rules of each node
// and kind, a third puts them in place: a stable counting sort, so each range
// keeps the order of table voq.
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
  std::size_t nodes = 0;
  for (const VoqRecord& fact : kb_.voq.each()) {
    if (const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2)) {
      placed.push_back(
          {kinds.size() * fact.conclusion.id() + static_cast<std::size_t>(kind - kinds.data()),
           &fact, kind});
      nodes = std::max<std::size_t>(nodes, fact.conclusion.id() + 1);
    }
  }
  for (const TerminalNode& terminal : kb_.terminal_node.each())
    node_data(terminal.text.id()).terminal = true;
  // Front to end is newest first: the first fact of a condition is its answer.
  for (const Evidence& answer : kb_.evidence.each()) {
    std::optional<double>& kept = node_data(answer.condition.id()).answer;
    if (!kept) kept = answer.certainty;
  }
  kind_starts_.assign(kinds.size() * nodes + 1, 0);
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
  intern_records();
}

}  // namespace voq
