// Compiling the implications of a rule set into node-ordered ranges.
#include "infer/implication_network.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
#include <tuple>
#include <utility>

#include "kb/in_parts.h"
#include "kb/vocabulary.h"

namespace voq {

namespace {

// Fewer facts than this take longer to walk on threads of their own than
// on one.
constexpr std::size_t least_facts_per_part = 1 << 15;

bool has_dummy_second_premise(const VoqRecord& fact) {
  return fact.polarity2 == dummy && fact.premise2 == dummy;
}

// Whether the record that goes on the why chain and into infer_summary
// differs from the fact: a kind with one premise carries "dummy" for a
// second premise whatever is stored.
bool needs_dummies(const VoqRecord& fact, const ImplicationKind& kind) {
  return kind.premises == 1 && !has_dummy_second_premise(fact);
}

// The record a fact stands for on the why chain and in infer_summary where
// needs_dummies says so.
VoqRecord with_dummies(const VoqRecord& fact) {
  VoqRecord record = fact;
  record.polarity2 = record.premise2 = dummy;
  return record;
}

}  // namespace

ImplicationNetwork::NodeId ImplicationNetwork::number(Text text) {
  if (text.id() >= node_numbers_.size())
    node_numbers_.resize(std::max<std::size_t>(text.id() + 1, text_count()), no_node);
  NodeId& node = node_numbers_[text.id()];
  if (node == no_node) {
    node = static_cast<NodeId>(node_texts_.size());
    node_texts_.push_back(text);
    if (!nodes_.empty()) {
      const Node end = nodes_.back();  // where the rules end, and now the new node's
      nodes_.push_back(end);
    }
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

// What chain_record gives for the fact at the place among voq's facts,
// for the interning, which goes on beside the compilation: the fact itself,
// or the empty record at a removed fact's place.
VoqRecord ImplicationNetwork::chain_record_at(std::size_t place) const {
  const VoqRecord* fact = kb_.voq.at_place(place);
  if (!fact) return {};
  const ImplicationKind* kind = applied_kind(fact->kind, fact->polarity2, fact->premise2);
  return kind && needs_dummies(*fact, *kind) ? with_dummies(*fact) : *fact;
}

// Facts stay where they are while they are in their table.
const VoqRecord* ImplicationNetwork::chain_record(const VoqRecord& fact,
                                                  const ImplicationKind& kind,
                                                  std::deque<VoqRecord>& made) {
  return needs_dummies(fact, kind) ? &made.emplace_back(with_dummies(fact)) : &fact;
}

// The applied facts are walked in parts side by side, in a few passes: the
// nodes are numbered in the order the facts name them, each node's rules
// are counted and then put in its range, and the rules of a node with more
// than one are put kind by kind and in table order within a kind. Their
// records are interned on other threads from the start, by the places of
// their facts.
void ImplicationNetwork::compile_now() {
  compiled_ = true;
  records_.emplace(kb_.voq.places(), [this](std::size_t place) { return chain_record_at(place); });
  const Walks walks{kb_.voq, parts_for(kb_.voq.places(), least_facts_per_part)};
  const Array<RuleId> counts = find_first_places(walks);
  number_nodes(walks);
  number_other_terminals();
  Array<RuleId> next = start_ranges(walks.parts, counts);
  place_rules(walks, next);
  note_terminals_and_answers();
}

// The applied facts of the walk's part, each given to visit with its place
// and kind.
template <class Visit, class Fetch>
void ImplicationNetwork::Walks::each_applied(std::size_t part, Visit visit, Fetch fetch) const {
  voq.each_in_place_of_part(
      part, parts,
      [&visit](const VoqRecord& fact, std::size_t place) {
        if (const ImplicationKind* kind = applied_kind(fact.kind, fact.polarity2, fact.premise2))
          visit(fact, static_cast<std::uint32_t>(place), *kind);
      },
      fetch);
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

// The texts a fact names as nodes in the order they are numbered in: its
// conclusion, then each premise evaluated as a node; a text named twice
// counts once.
ImplicationNetwork::NamedTexts ImplicationNetwork::named_texts(const VoqRecord& fact,
                                                               const ImplicationKind& kind) {
  NamedTexts named{{fact.conclusion}, 1};
  const auto name = [&named](Text text) {
    if (std::find(named.texts, named.texts + named.count, text) == named.texts + named.count)
      named.texts[named.count++] = text;
  };
  if (kind.contribution != Contribution::formula) name(fact.premise1);
  if (kind.premises == 2) name(fact.premise2);
  return named;
}

// The texts' places in node_numbers_ lie all over it.
void ImplicationNetwork::fetch_numbers(const VoqRecord& fact) const {
  for (const Text text : {fact.conclusion, fact.premise1, fact.premise2}) prefetch_node_of(text);
}

// Until the nodes are numbered, node_numbers_ holds for each text the first
// place among the facts of a fact that names it, which fits as rule numbers
// do; no_node, above every place, for the others. Returns the rules that
// conclude each text.
ImplicationNetwork::Array<ImplicationNetwork::RuleId> ImplicationNetwork::find_first_places(
    const Walks& walks) {
  node_numbers_.assign(text_count(), no_node);
  const std::size_t texts = node_numbers_.size();
  Array<RuleId> counts = std::make_unique_for_overwrite<RuleId[]>(texts);
  in_parts(walks.parts, [&](std::size_t part) {
    RuleId* const first = counts.get() + part_start(texts, walks.parts, part);
    std::fill(first, counts.get() + part_start(texts, walks.parts, part + 1), 0);
  });
  in_parts(walks.parts, [&](std::size_t part) {
    walks.each_applied(
        part,
        [&](const VoqRecord& fact, std::uint32_t place, const ImplicationKind& kind) {
          const NamedTexts named = named_texts(fact, kind);
          for (int text = 0; text < named.count; ++text) {
            std::atomic_ref first(node_numbers_[named.texts[text].id()]);
            NodeId seen = first.load(std::memory_order_relaxed);
            while (place < seen && !first.compare_exchange_weak(seen, place)) continue;
          }
          std::atomic_ref(counts[fact.conclusion.id()]).fetch_add(1, std::memory_order_relaxed);
        },
        [this](const VoqRecord& fact) { fetch_numbers(fact); });
  });
  return counts;
}

// Gives each text its node in the order of the first places: each part
// counts the texts first named in it, and then puts them at its own range
// of node numbers.
void ImplicationNetwork::number_nodes(const Walks& walks) {
  const auto each_first = [&](std::size_t part, auto take) {
    walks.each_applied(
        part,
        [&](const VoqRecord& fact, std::uint32_t place, const ImplicationKind& kind) {
          const NamedTexts named = named_texts(fact, kind);
          for (int text = 0; text < named.count; ++text)
            if (node_numbers_[named.texts[text].id()] == place) take(named.texts[text]);
        },
        [this](const VoqRecord& fact) { fetch_numbers(fact); });
  };
  std::vector<NodeId> starts(walks.parts + 1, 0);
  in_parts(walks.parts, [&](std::size_t part) {
    NodeId count = 0;  // here, not in starts, whose counts share a cache line
    each_first(part, [&count](Text) { ++count; });
    starts[part + 1] = count;
  });
  for (std::size_t part = 0; part < walks.parts; ++part) starts[part + 1] += starts[part];
  node_texts_.resize(starts.back());
  in_parts(walks.parts, [&](std::size_t part) {
    NodeId node = starts[part];
    each_first(part, [this, &node](Text text) { node_texts_[node++] = text; });
  });
  in_parts(walks.parts, [&](std::size_t part) {
    each_in_part(node_texts_.size(), walks.parts, part, [this](std::size_t node) {
      node_numbers_[node_texts_[node].id()] = static_cast<NodeId>(node);
    });
  });
}

// Makes nodes_ with each node's first rule, and one more node, where the
// last rules end; gives the same firsts, which place_rules moves on. Each
// part sums its nodes' counts, and then starts their ranges from the sums of
// the parts before it.
ImplicationNetwork::Array<ImplicationNetwork::RuleId> ImplicationNetwork::start_ranges(
    std::size_t parts, const Array<RuleId>& counts) {
  const std::size_t nodes = node_texts_.size();
  nodes_.resize(nodes + 1);
  Array<RuleId> next = std::make_unique_for_overwrite<RuleId[]>(nodes + 1);
  std::vector<RuleId> starts(parts + 1, 0);
  in_parts(parts, [&](std::size_t part) {
    RuleId sum = 0;
    each_in_part(nodes, parts, part,
                 [&](std::size_t node) { sum += counts[node_texts_[node].id()]; });
    starts[part + 1] = sum;
  });
  for (std::size_t part = 0; part < parts; ++part) starts[part + 1] += starts[part];
  in_parts(parts, [&](std::size_t part) {
    RuleId first = starts[part];
    each_in_part(nodes, parts, part, [&](std::size_t node) {
      nodes_[node] = Node(first);
      next[node] = first;
      first += counts[node_texts_[node].id()];
    });
  });
  nodes_.back() = Node(starts.back());
  next[nodes] = starts.back();
  return next;
}

// Fills rules_ and rule_kinds_, each part taking its rule's place at the
// conclusion's next one; a node that then has more than one rule has them
// put kind by kind and in table order.
void ImplicationNetwork::place_rules(const Walks& walks, Array<RuleId>& next) {
  rules_.resize(nodes_.back().first_rule);
  rule_kinds_ = std::make_unique_for_overwrite<std::uint8_t[]>(rules_.size());
  rule_places_ = std::make_unique_for_overwrite<std::uint32_t[]>(rules_.size());
  std::vector<std::vector<NodeId>> several(walks.parts);  // nodes given a second rule
  made_records_.resize(walks.parts);
  const auto numbered = [this](Text text) { return node_numbers_[text.id()]; };
  in_parts(walks.parts, [&](std::size_t part) {
    walks.each_applied(
        part,
        [&](const VoqRecord& fact, std::uint32_t place, const ImplicationKind& kind) {
          const NamedNodes nodes = named_nodes(fact, kind, numbered);
          const RuleId at = std::atomic_ref(next[nodes.conclusion]).fetch_add(1);
          if (at == nodes_[nodes.conclusion].first_rule + 1)
            several[part].push_back(nodes.conclusion);
          rules_[at] = Rule(chain_record(fact, kind, made_records_[part]), nodes.premises[0],
                            nodes.premises[1]);
          rule_kinds_[at] = static_cast<std::uint8_t>(&kind - kinds_.data());
          rule_places_[at] = place;
        },
        [this](const VoqRecord& fact) { fetch_numbers(fact); });
  });
  in_parts(walks.parts, [&](std::size_t part) {
    for (const NodeId node : several[part]) order_rules(node);
  });
}

// The rules of a node with more than one, kind by kind and by their places
// among the facts within a kind. Most nodes have a few, which are put in
// order where they are, one at a time; a node with many goes through a
// sort.
void ImplicationNetwork::order_rules(NodeId node) {
  constexpr RuleId most_put_one_at_a_time = 16;
  const RuleId first = nodes_[node].first_rule, last = nodes_[node + 1].first_rule;
  using Placed = std::tuple<std::uint8_t, std::uint32_t, Rule>;
  const auto placed = [&](RuleId rule) {
    return Placed{rule_kinds_[rule], rule_places_[rule], rules_[rule]};
  };
  const auto put = [&](RuleId rule, const Placed& what) {
    std::tie(rule_kinds_[rule], rule_places_[rule], rules_[rule]) = what;
  };
  const auto before = [](const Placed& left, const Placed& right) {
    return std::pair(std::get<0>(left), std::get<1>(left)) <
           std::pair(std::get<0>(right), std::get<1>(right));
  };
  if (last - first > most_put_one_at_a_time) {
    std::vector<Placed> rules;
    for (RuleId rule = first; rule != last; ++rule) rules.push_back(placed(rule));
    std::sort(rules.begin(), rules.end(), before);
    for (RuleId rule = first; rule != last; ++rule) put(rule, rules[rule - first]);
    return;
  }
  for (RuleId next = first + 1; next < last; ++next) {
    const Placed rule = placed(next);
    RuleId at = next;
    for (; at > first && before(rule, placed(at - 1)); --at) put(at, placed(at - 1));
    put(at, rule);
  }
}

// Each terminal node's text that voq does not name gets a number after the
// nodes voq names, in table order: the parts side by side find them.
void ImplicationNetwork::number_other_terminals() {
  std::vector<std::vector<Text>> unnamed(terminal_parts());
  each_terminal([&](std::size_t part, Text text) {
    if (known_node_of(text) == no_node) unnamed[part].push_back(text);
  });
  for (const std::vector<Text>& texts : unnamed)
    for (const Text text : texts) number(text);
}

// Every terminal node has its number by now.
void ImplicationNetwork::mark_terminals() {
  each_terminal([this](std::size_t, Text text) {
    std::atomic_ref(nodes_[known_node_of(text)].terminal).store(true, std::memory_order_relaxed);
  });
}

std::size_t ImplicationNetwork::terminal_parts() const {
  return parts_for(kb_.terminal_node.places(), least_facts_per_part);
}

// Calls visit with the part and the text of each terminal node fact, in
// the terminal_parts() side by side.
template <class Visit>
void ImplicationNetwork::each_terminal(Visit visit) const {
  const std::size_t parts = terminal_parts();
  in_parts(parts, [&](std::size_t part) {
    kb_.terminal_node.each_in_place_of_part(
        part, parts, [&](const TerminalNode& terminal, std::size_t) { visit(part, terminal.text); },
        [this](const TerminalNode& terminal) { prefetch_node_of(terminal.text); });
  });
}

// Only a terminal node's answer is ever read, so evidence of a text that
// has no node by then is passed over.
void ImplicationNetwork::note_terminals_and_answers() {
  mark_terminals();
  // Front to end is newest first: the first fact of a condition is its answer.
  for (const Evidence& answer : kb_.evidence.each())
    if (const NodeId node = known_node_of(answer.condition); node != no_node)
      if (!nodes_[node].answered) keep_answer(node, answer.certainty);
}

}  // namespace voq
