// Compiling a node's implications on first use.
#include "infer/rule_network.h"

#include <algorithm>
#include <iterator>

#include "kb/vocabulary.h"

namespace voq {
namespace {

// Whether the record that goes on the why chain and into infer_summary
// differs from the fact: simple and formula implications carry "dummy" for a
// second premise whatever is stored.
bool needs_dummies(const VoqRecord& rule) {
  return (rule.kind == simple_kind || rule.kind == formula_kind) &&
         (rule.polarity2 != dummy || rule.premise2 != dummy);
}

FactTable<VoqRecord>::Walk implications(const KnowledgeBase& kb, std::string_view node,
                                        Group group) {
  switch (group) {
    case Group::simple:
      return kb.voq_by_kind_and_conclusion(simple_kind, node);
    case Group::and_:
      return kb.voq_by_kind_and_conclusion(and_kind, node);
    case Group::or_:
      return kb.voq_by_kind_and_conclusion(or_kind, node);
    default:
      // A formula fact with anything but "dummy" as its second premise is never applied.
      return kb.voq_by_kind_conclusion_and_premise2(formula_kind, node, dummy, dummy);
  }
}

}  // namespace

RuleNetwork::NodeId RuleNetwork::node_of(std::string_view text) {
  if (const auto found = node_numbers_.find(text); found != node_numbers_.end())
    return found->second;
  return node_of_view(owned_texts_.emplace_back(text));
}

RuleNetwork::NodeId RuleNetwork::node_of_view(std::string_view text) {
  const auto [found, added] = node_numbers_.try_emplace(text, static_cast<NodeId>(nodes_.size()));
  if (added) nodes_.emplace_back().text = text;
  return found->second;
}

std::pair<RuleNetwork::RuleId, RuleNetwork::RuleId> RuleNetwork::rules_of(NodeId node,
                                                                          Group group) {
  compile(node);
  const int index = static_cast<int>(group);
  return {nodes_[node].group_start[index], nodes_[node].group_start[index + 1]};
}

// Facts stay where they are while they are in their table.
const VoqRecord* RuleNetwork::chain_record(const VoqRecord& fact) {
  if (!needs_dummies(fact)) return &fact;
  VoqRecord& record = made_records_.emplace_back(fact);
  record.polarity2 = dummy;
  record.premise2 = dummy;
  return &record;
}

RuleNetwork::NodeId RuleNetwork::premise_of(RuleId rule, int premise) {
  std::optional<NodeId>& found = premise == 1 ? rules_[rule].premise1 : rules_[rule].premise2;
  if (!found) {
    // A view of a voq fact or of a record the network keeps.
    const VoqRecord& record = *rules_[rule].record;
    found = node_of_view(premise == 1 ? record.premise1 : record.premise2);
  }
  return *found;
}

bool RuleNetwork::is_terminal(NodeId node) {
  compile(node);
  return nodes_[node].terminal;
}

// The rules of a node go into rules_ together, group by group, so that each
// group is one range.
void RuleNetwork::compile(NodeId node) {
  if (nodes_[node].compiled) return;
  const std::string_view text = nodes_[node].text;
  RuleId starts[5];
  for (Group group : {Group::simple, Group::and_, Group::or_, Group::formula}) {
    starts[static_cast<int>(group)] = static_cast<RuleId>(rules_.size());
    for (const VoqRecord& fact : implications(kb_, text, group))
      rules_.push_back(Rule{chain_record(fact), std::nullopt, std::nullopt});
  }
  starts[4] = static_cast<RuleId>(rules_.size());
  Node& compiled = nodes_[node];
  std::copy(std::begin(starts), std::end(starts), compiled.group_start);
  compiled.terminal = kb_.is_terminal_node(text);
  compiled.compiled = true;
}

}  // namespace voq
