// Node roles and the engine's order of implications, from the model.
#include "tools/rule_network.h"

#include <algorithm>
#include <span>

#include "kb/implication_kinds.h"
#include "kb/vocabulary.h"

namespace voq {
namespace {

// The order in which the engine applies the kinds to a node; a text that is
// no kind comes last.
std::size_t kind_rank(std::string_view letter) {
  // The rank is the offset of the found kind from the start of the kinds table, so
  // implication_kind must return a pointer into the same array that implication_kinds spans.
  const std::span<const ImplicationKind> kinds = implication_kinds();
  const ImplicationKind* kind = implication_kind(letter);
  return kind ? static_cast<std::size_t>(kind - kinds.data()) : kinds.size();
}

}  // namespace

bool is_formula(const Implication& implication) {
  return implication.kind == formula_kind;
}

bool is_junction(const Implication& implication) {
  return implication.kind == and_kind || implication.kind == or_kind;
}

bool is_applied(const Implication& implication) {
  return applied_kind(implication.kind, implication.polarity2, implication.premise2) != nullptr;
}

bool is_negated(std::string_view polarity) {
  return polarity == negative;
}

// An implication the engine never applies gives no premises, just as a formula does. The premises
// are views into the implication's own strings, so the implication must outlive the result.
std::vector<Premise> node_premises(const Implication& implication) {
  if (is_formula(implication) || !is_applied(implication)) return {};
  if (!is_junction(implication)) return {{implication.polarity1, implication.premise1}};
  return {{implication.polarity1, implication.premise1},
          {implication.polarity2, implication.premise2}};
}

// concluding_ keeps pointers into model.implications, so the model must outlive the network and
// that vector must not grow or be reordered meanwhile.
RuleNetwork::RuleNetwork(const RuleModel& model) {
  for (const NodeLine& node : model.hypotheses) hypotheses_.insert(node.text);
  for (const NodeLine& node : model.terminals) terminals_.insert(node.text);
  for (const Implication& implication : model.implications)
    if (is_applied(implication)) concluding_[implication.conclusion].push_back(&implication);
  for (auto& [text, implications] : concluding_)
    std::stable_sort(implications.begin(), implications.end(),
                     [](const Implication* a, const Implication* b) {
                       return kind_rank(a->kind) < kind_rank(b->kind);
                     });
  // Node texts in file order, line by line, whatever table they are in.
  std::vector<std::pair<std::size_t, std::string>> texts;
  for (const NodeLine& node : model.hypotheses) texts.emplace_back(node.line, node.text);
  for (const NodeLine& node : model.terminals) texts.emplace_back(node.line, node.text);
  for (const Implication& implication : model.implications) {
    if (!is_applied(implication)) continue;
    texts.emplace_back(implication.line, implication.conclusion);
    for (const Premise& premise : node_premises(implication))
      texts.emplace_back(implication.line, std::string(premise.text));
  }
  // Texts of the same line keep the order they were added in: the conclusion before its premises.
  // When every line is 0, as in a model taken from a knowledge base, the order is hypotheses,
  // terminals, then implications.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [line, text] : texts) add_node(text);
}

void RuleNetwork::add_node(const std::string& text) {
  if (seen_.insert(text).second) nodes_.push_back(text);
}

const std::vector<const Implication*>& RuleNetwork::implications_of(std::string_view text) const {
  // The result is a reference, so a text that nothing concludes needs an empty vector that
  // outlives the call.
  static const std::vector<const Implication*> none;
  const auto found = concluding_.find(text);
  return found == concluding_.end() ? none : found->second;
}

std::string quoted_text(std::string_view text) {
  std::string quoted = "\"";
  for (const char character : text) {
    // A line feed becomes a backslash and the letter n, which keeps the text on one line.
    if (character == '\n') {
      quoted += "\\n";
      continue;
    }
    if (character == '"' || character == '\\') quoted += '\\';
    quoted += character;
  }
  return quoted + "\"";
}

}  // namespace voq
