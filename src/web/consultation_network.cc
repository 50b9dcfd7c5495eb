// The tools' tree and graph of a rule set, with the consultation's certainties.
#include "web/consultation_network.h"

#include "tools/node_certainties.h"
#include "tools/rule_graph.h"
#include "tools/rule_network.h"
#include "tools/rule_tree.h"

namespace voq {
namespace {

// A count of exactly 1 takes the singular; 0 takes the plural, as in "0 rules".
std::string counted(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The rule count leaves out implications for which is_applied is false, so it can be smaller than
// the size of model.implications.
std::string description_of(const RuleModel& model) {
  const RuleNetwork network(model);
  std::size_t rules = 0;
  for (const Implication& implication : model.implications)
    if (is_applied(implication)) ++rules;
  return "The rule network drawn as a graph: " + counted(network.nodes().size(), "node", "nodes") +
         " joined by " + counted(rules, "rule", "rules") +
         ". The tree below shows the same network as text.";
}

}  // namespace

ConsultationNetwork consultation_network(KnowledgeBase& kb, const RuleModel& model,
                                         const AnswersFile& answers, PictureDrawer& drawer) {
  ConsultationNetwork network;
  const CertaintiesReading reading = consultation_certainties(kb, answers, "the answers", model);
  // Points into reading, which must therefore stay in scope until the tree and the graph are made.
  // Null means that reading holds an error: the tree and the picture are still made, and the page
  // prints the reason above the tree.
  const NodeCertainties* certainties = reading.certainties ? &*reading.certainties : nullptr;
  if (!certainties) network.certainties_failure = reading.error;
  network.tree = rule_tree(model, TreeLines::box_drawing, certainties);
  network.picture = drawer.picture(graph_dot(model, certainties));
  network.description = description_of(model);
  return network;
}

}  // namespace voq
