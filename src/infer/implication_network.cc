// Compiling the implications of a rule set into node-ordered ranges.
#include "infer/implication_network.h"

#include <algorithm>
#include <exception>
#include <span>
#include <system_error>
#include <thread>

#include "kb/vocabulary.h"

namespace voq {

struct ImplicationNetwork::Placed {
  NodeId node;         // its conclusion
  std::uint32_t kind;  // its row in implication_kinds()
  const VoqRecord* fact;
};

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

using Placed = ImplicationNetwork::Placed;

// The record that goes on the why chain and into infer_summary.
VoqRecord chain_record_of(const Placed& place) {
  VoqRecord record = *place.fact;
  if (needs_dummies(record, implication_kinds()[place.kind]))
    record.polarity2 = record.premise2 = dummy;
  return record;
}

// Interns the chain record of every placed fact, in order, a batch at a time.
std::vector<InternedRecord> interned_records(const std::vector<Placed>& placed) {
  constexpr std::size_t batch = 256;
  std::vector<InternedRecord> interned(placed.size());
  std::vector<VoqRecord> records(batch);
  std::vector<const VoqRecord*> pointers(batch);
  TextInterner intern;
  intern.reserve(placed.size());
  for (std::size_t first = 0; first < placed.size(); first += batch) {
    const std::size_t count = std::min(batch, placed.size() - first);
    for (std::size_t index = 0; index < count; ++index) {
      records[index] = chain_record_of(placed[first + index]);
      pointers[index] = &records[index];
    }
    InternedRecord::intern_all(std::span(pointers).first(count), &interned[first], intern);
  }
  return interned;
}

// The records interned on a thread of their own while the caller goes on,
// or on the caller's when the system gives no thread. The thread holds the
// text store's lock: the caller must not intern, nor ask the store's count,
// until it has taken the records.
class RecordInterning {
 public:
  explicit RecordInterning(const std::vector<Placed>& placed) : placed_(placed) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      run();
    }
  }
  RecordInterning(const RecordInterning&) = delete;
  RecordInterning& operator=(const RecordInterning&) = delete;
  ~RecordInterning() {
    if (thread_.joinable()) thread_.join();
  }

  std::vector<InternedRecord> take() {
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(failure_);
    return std::move(interned_);
  }

 private:
  void run() {
    try {
      interned_ = interned_records(placed_);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  const std::vector<Placed>& placed_;
  std::vector<InternedRecord> interned_;
  std::exception_ptr failure_;
  std::thread thread_;  // last, so that it starts with everything above made
};

}  // namespace

std::pair<ImplicationNetwork::RuleId, ImplicationNetwork::RuleId> ImplicationNetwork::rules_of(
    NodeId node) {
  compile();
  node_data(node);  // and the one after it
  return {nodes_[node].first_rule, nodes_[node + 1].first_rule};
}

// Every formula at the first one, in one run while the compiler's tables are
// in the cache: with an empty convstack a formula always converts the same.
const CompiledFormula& ImplicationNetwork::formula_of(RuleId rule, KnowledgeBase& kb) {
  if (!formula_compiler_) {
    formula_compiler_.emplace(kb);
    for (Rule& each : rules_)
      if (each.kind->contribution == Contribution::formula)
        each.formula = std::make_unique<CompiledFormula>(
            formula_compiler_->compile(kb, each.record->premise1));
  }
  return *rules_[rule].formula;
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

// The applied facts are noted in table order; their records are interned
// meanwhile on another thread. A counting sort by node, one pass per kind,
// puts each node's rules together kind by kind, each kind in the order of
// table voq.
void ImplicationNetwork::compile() {
  if (compiled_) return;
  compiled_ = true;
  const std::size_t texts = text_count();
  std::size_t nodes = 0;
  const std::vector<Placed> placed = placed_facts(nodes);
  RecordInterning interning(placed);
  nodes_.resize(std::max(texts, nodes + 1) + 1,
                Node{.first_rule = static_cast<RuleId>(placed.size())});
  const std::vector<std::uint32_t> sources = place_rules(placed, nodes);
  note_terminals_and_answers();
  const std::vector<InternedRecord> interned = interning.take();
  for (std::size_t rule = 0; rule < rules_.size(); ++rule)
    rules_[rule].interned = interned[sources[rule]];
}

std::vector<Placed> ImplicationNetwork::placed_facts(std::size_t& nodes) const {
  const std::span<const ImplicationKind> kinds = implication_kinds();
  std::vector<Placed> placed;
  placed.reserve(kb_.voq.size());
  for (const VoqRecord& fact : kb_.voq.each()) {
    if (const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2)) {
      placed.push_back(
          {fact.conclusion.id(), static_cast<std::uint32_t>(kind - kinds.data()), &fact});
      nodes = std::max<std::size_t>(nodes, fact.conclusion.id() + 1);
    }
  }
  return placed;
}

// Fills rules_ and each node's first rule; the rule r comes from
// placed[sources[r]].
std::vector<std::uint32_t> ImplicationNetwork::place_rules(const std::vector<Placed>& placed,
                                                           std::size_t nodes) {
  std::vector<RuleId> next(nodes + 1, 0);
  for (const Placed& place : placed) ++next[place.node + 1];
  for (std::size_t node = 1; node <= nodes; ++node) next[node] += next[node - 1];
  for (std::size_t node = 0; node <= nodes; ++node) nodes_[node].first_rule = next[node];
  rules_.resize(placed.size());
  std::vector<std::uint32_t> sources(placed.size());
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
      sources[at] = source;
    }
  }
  return sources;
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
