// The rule set as a network of nodes: which implications the engine applies,
// the premises each one evaluates, and the role of every node text. Shared by
// the check, the graph and the tree.
#pragma once
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rule_model.h"

namespace voq {

// Whether the engine ever applies the implication: one of the four kinds,
// and for a formula premise-2 fields of "dummy".
bool is_applied(const Implication& implication);
bool is_formula(const Implication& implication);
bool is_junction(const Implication& implication);  // AND or OR
bool is_negated(std::string_view polarity);

struct Premise {
  std::string_view polarity;
  std::string_view text;
};
// The node premises the implication evaluates, in order: none for a formula.
std::vector<Premise> node_premises(const Implication& implication);

// The nodes of a rule set and what each text is.
class RuleNetwork {
 public:
  explicit RuleNetwork(const RuleModel& model);

  bool is_hypothesis(std::string_view text) const { return hypotheses_.contains(text); }
  bool is_terminal(std::string_view text) const { return terminals_.contains(text); }
  bool is_concluded(std::string_view text) const { return concluding_.contains(text); }
  // Whether a premise of this text can get a certainty.
  bool is_defined(std::string_view text) const { return is_terminal(text) || is_concluded(text); }
  // The applied implications that conclude the text, in the engine's order:
  // simple, AND, OR, formula, each in file order.
  const std::vector<const Implication*>& implications_of(std::string_view text) const;
  // Every node text once, in the order first met in the file.
  const std::vector<std::string>& nodes() const { return nodes_; }

 private:
  void add_node(const std::string& text);

  std::set<std::string, std::less<>> hypotheses_, terminals_, seen_;
  std::map<std::string, std::vector<const Implication*>, std::less<>> concluding_;
  std::vector<std::string> nodes_;
};

// A text for messages and pictures: quoted, with line feed, quote and
// backslash escaped as in a rule file.
std::string quoted_text(std::string_view text);

}  // namespace voq
