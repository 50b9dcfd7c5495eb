// The tree is written line by line from a stack of pending lines, so a deep
// rule set needs no deep recursion.
#include "tools/rule_tree.h"

#include <langinfo.h>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <map>
#include <set>

#include "kb/vocabulary.h"
#include "text/cp437.h"
#include "text/number_text.h"
#include "tools/rule_network.h"

namespace voq {
namespace {

// The pieces that lead a line: a branch to the line, the last branch, and
// what continues under a branch that has more after it, or not.
struct Branches {
  std::string_view middle, last, through, after_last;
};
constexpr Branches box_branches = {"\u251c\u2500\u2500 ", "\u2514\u2500\u2500 ", "\u2502   ",
                                   "    "};
constexpr Branches ascii_branches = {"|-- ", "`-- ", "|   ", "    "};

// A chain of rules deeper than this would indent its lines by more than the
// tree can hold (every line repeats the branches above it); it is cut here.
constexpr std::size_t deepest_node = 100;

// One line still to write: a node, or a rule under its conclusion.
struct Pending {
  std::string lead;       // the branches before the line
  std::string indent;     // the branches before the lines under it
  std::string label;      // UTF-8, what stands before a node's text
  std::string_view node;  // empty for an AND, OR or formula rule line
  const Implication* rule = nullptr;
  std::size_t depth = 0;  // how many nodes stand above it
};

std::string kind_word(const Implication& rule) {
  if (rule.kind == and_kind) return "AND";
  if (rule.kind == or_kind) return "OR";
  if (is_formula(rule)) return "formula";
  return "simple";
}

std::string rule_label(const Implication& rule) {
  return "[" + kind_word(rule) + " " + number_text(rule.certainty) + " " +
         cp437_to_utf8(rule.reversibility) + "] ";
}

std::string not_label(std::string_view polarity) {
  return is_negated(polarity) ? "NOT " : "";
}

class TreeWriter {
 public:
  TreeWriter(const RuleModel& model, const Branches& branches, const NodeCertainties* certainties)
      : model_(model), network_(model), branches_(branches), certainties_(certainties) {}

  std::string text() {
    for (const NodeLine& hypothesis : model_.hypotheses) {
      pending_.push_back({"", "", "", hypothesis.text, nullptr, 0});
      while (!pending_.empty()) write_next();
    }
    return out_;
  }

 private:
  void write_next() {
    Pending line = std::move(pending_.back());
    pending_.pop_back();
    out_ += line.lead + line.label;
    if (line.node.empty()) {
      if (is_formula(*line.rule)) out_ += cp437_to_utf8(line.rule->premise1);
      out_ += "\n";
      if (is_junction(*line.rule)) push_premises(line);
      return;
    }
    write_node(line);
  }

  void write_node(const Pending& line) {
    path_.resize(line.depth);
    out_ += cp437_to_utf8(line.node) + certainty_text(line.node) + marks(line.node);
    const auto& rules = network_.implications_of(line.node);
    const bool on_path = std::find(path_.begin(), path_.end(), line.node) != path_.end();
    if (on_path) {
      out_ += "  (cycle)\n";
      return;
    }
    if (!rules.empty() && line.depth >= deepest_node) {
      out_ += "  (its rules lie too deep to show)\n";
      return;
    }
    if (!rules.empty() && !shown_.insert(line.node).second) {
      out_ += "  (see above)\n";
      return;
    }
    out_ += "\n";
    path_.push_back(line.node);
    for (std::size_t index = rules.size(); index-- > 0;)
      pending_.push_back(rule_line(line, *rules[index], index + 1 == rules.size()));
  }

  Pending rule_line(const Pending& above, const Implication& rule, bool last) {
    Pending line{above.indent + std::string(last ? branches_.last : branches_.middle),
                 above.indent + std::string(last ? branches_.after_last : branches_.through),
                 rule_label(rule),
                 {},
                 &rule,
                 above.depth + 1};
    if (is_formula(rule)) {
      line.label += not_label(rule.polarity1);
    } else if (!is_junction(rule)) {
      line.label += not_label(rule.polarity1);
      line.node = rule.premise1;
    } else {
      line.label.pop_back();  // nothing follows on the line
    }
    return line;
  }

  // An AND or OR line has its premises under it, and no text of its own.
  void push_premises(const Pending& above) {
    const auto premises = node_premises(*above.rule);
    for (std::size_t index = premises.size(); index-- > 0;) {
      const bool last = index + 1 == premises.size();
      pending_.push_back(
          {above.indent + std::string(last ? branches_.last : branches_.middle),
           above.indent + std::string(last ? branches_.after_last : branches_.through),
           not_label(premises[index].polarity), premises[index].text, nullptr, above.depth});
    }
  }

  std::string certainty_text(std::string_view node) const {
    if (!certainties_) return "";
    const auto found = certainties_->find(node);
    return found == certainties_->end() ? "  [none]" : "  [" + number_text(found->second) + "]";
  }

  std::string marks(std::string_view node) const {
    if (network_.is_terminal(node)) return "  (terminal)";
    if (!network_.is_concluded(node)) return "  (never gets a certainty)";
    return "";
  }

  const RuleModel& model_;
  RuleNetwork network_;
  const Branches& branches_;
  const NodeCertainties* certainties_;
  std::vector<Pending> pending_;
  std::vector<std::string_view> path_;  // the nodes above the current line
  std::set<std::string_view> shown_;
  std::string out_;
};

}  // namespace

TreeLines terminal_tree_lines() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0 ? TreeLines::box_drawing : TreeLines::ascii;
}

std::string rule_tree(const RuleModel& model, TreeLines lines, const NodeCertainties* certainties) {
  return TreeWriter(model, lines == TreeLines::box_drawing ? box_branches : ascii_branches,
                    certainties)
      .text();
}

}  // namespace voq
