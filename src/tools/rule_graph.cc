// Writing the network in the DOT language; every text goes through dot_text.
#include "tools/rule_graph.h"

#include <map>
#include <sstream>
#include <string_view>

#include "kb/vocabulary.h"
#include "text/cp437.h"
#include "text/number_text.h"
#include "tools/rule_network.h"

namespace voq {
namespace {

// A quoted DOT string of a code page 437 text: UTF-8, with quote and
// backslash escaped and a line feed as a line break of the label. Graphviz
// reads character references such as "&amp;" in labels, so every "&" is
// written as one and a text shows as it stands.
std::string dot_text(std::string_view text) {
  std::string quoted = "\"";
  // Converting first does no harm to the tests below: the bytes of multi-byte UTF-8 characters are
  // all above 127 and cannot match a quote, backslash, ampersand or line feed.
  for (const char character : cp437_to_utf8(text)) {
    if (character == '\n') {
      quoted += "\\n";
      continue;
    }
    if (character == '&') {
      quoted += "&amp;";
      continue;
    }
    if (character == '"' || character == '\\') quoted += '\\';
    quoted += character;
  }
  return quoted + "\"";
}

// The first match decides: a hypothesis that is also a terminal node or a conclusion is drawn as a
// hypothesis. Each style includes filled, without which Graphviz would not show the fill colour.
std::string node_shape(const RuleNetwork& network, std::string_view text) {
  if (network.is_hypothesis(text)) return "shape=box, style=filled, peripheries=2";
  if (network.is_terminal(text)) return "shape=box, style=\"rounded,filled\"";
  if (network.is_concluded(text)) return "shape=ellipse, style=filled";
  return "shape=ellipse, style=\"dashed,filled\", color=red";
}

std::string fill_colour(const NodeCertainties* certainties, std::string_view text) {
  if (!certainties) return "white";
  const auto found = certainties->find(text);
  // White means no certainty was found, which keeps such a node apart from one whose certainty is
  // exactly 0, drawn grey.
  if (found == certainties->end()) return "white";
  if (found->second > 0) return "palegreen";
  if (found->second < 0) return "lightpink";
  return "lightgrey";
}

std::string node_label(const NodeCertainties* certainties, std::string_view text) {
  if (!certainties) return dot_text(text);
  const auto found = certainties->find(text);
  const std::string certainty =
      found == certainties->end() ? "no certainty" : number_text(found->second);
  // The line feed is joined on before dot_text, which turns it into a line break of the label; an
  // escape written here would have its backslash doubled.
  return dot_text(std::string(text) + "\n" + certainty);
}

// text() appends to out_ and ids_, so a DotWriter is good for one call.
class DotWriter {
 public:
  DotWriter(const RuleModel& model, const NodeCertainties* certainties)
      : model_(model), network_(model), certainties_(certainties) {}

  std::string text() {
    out_ << "digraph rules {\n  rankdir=LR;\n  node [fontname=\"Helvetica\", fillcolor=white];\n"
         << "  edge [fontname=\"Helvetica\", fontsize=10];\n";
    // Nodes must be written before rules: write_node fills ids_, and write_rule looks nodes up
    // with at, which throws for a missing one.
    for (const std::string& node : network_.nodes()) write_node(node);
    std::size_t rule_number = 0;
    for (const Implication& rule : model_.implications)
      if (is_applied(rule)) write_rule(rule, ++rule_number);
    out_ << "}\n";
    return out_.str();
  }

 private:
  void write_node(const std::string& text) {
    // Made-up ids stand in for the texts, which may hold any character; the prefixes n, f and j
    // keep nodes, formulas and junctions apart.
    const std::string id = "n" + std::to_string(ids_.size() + 1);
    ids_.emplace(text, id);
    out_ << "  " << id << " [label=" << node_label(certainties_, text) << ", "
         << node_shape(network_, text) << ", fillcolor=" << fill_colour(certainties_, text)
         << "];\n";
  }

  void write_edge(const std::string& from, const std::string& to, std::string_view polarity,
                  std::string label) {
    // A negated edge labelled 0.8 becomes "NOT 0.8", and one without a label just "NOT".
    if (is_negated(polarity)) label = label.empty() ? "NOT" : "NOT " + label;
    out_ << "  " << from << " -> " << to << " [label=" << dot_text(label);
    // Graphviz draws an arrowtail only when dir includes the back end, hence dir=both.
    if (is_negated(polarity)) out_ << ", style=dashed, arrowtail=odot, dir=both";
    out_ << "];\n";
  }

  void write_rule(const Implication& rule, std::size_t number) {
    const std::string& conclusion = ids_.at(rule.conclusion);
    const std::string certainty = number_text(rule.certainty);
    if (is_formula(rule)) {
      const std::string id = "f" + std::to_string(number);
      out_ << "  " << id << " [label=" << dot_text(rule.premise1) << ", shape=note];\n";
      write_edge(id, conclusion, rule.polarity1, certainty);
    } else if (is_junction(rule)) {
      const std::string id = "j" + std::to_string(number);
      out_ << "  " << id << " [label=" << (rule.kind == and_kind ? "AND" : "OR")
           << ", shape=circle, fontsize=9, width=0.3, margin=0.02];\n";
      for (const Premise& premise : node_premises(rule))
        write_edge(ids_.at(std::string(premise.text)), id, premise.polarity, "");
      // The polarity is empty because negation was already drawn on the premise edges, and the
      // certainty stands here once, as it belongs to the whole rule.
      write_edge(id, conclusion, "", certainty);
    } else {
      write_edge(ids_.at(rule.premise1), conclusion, rule.polarity1, certainty);
    }
  }

  const RuleModel& model_;
  RuleNetwork network_;
  // Not owned; null means that no certainties are to be shown.
  const NodeCertainties* certainties_;
  std::map<std::string, std::string, std::less<>> ids_;
  std::ostringstream out_;
};

}  // namespace

std::string graph_dot(const RuleModel& model, const NodeCertainties* certainties) {
  return DotWriter(model, certainties).text();
}

}  // namespace voq
