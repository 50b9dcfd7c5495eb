// A knowledge base and the short ways a test of the evaluation writes a rule
// set into it: hypotheses, terminal nodes and implications of each kind, all
// with positive premises unless said otherwise.
#pragma once
#include <string>

#include "kb/knowledge_base.h"

namespace voq {

class RuleSetFacts {
 protected:
  void hypothesis(const std::string& text) { kb.hypothesis_node.add_end({text}); }
  void terminal(const std::string& text) { kb.terminal_node.add_end({text}); }
  void simple(const std::string& conclusion, const std::string& premise, double certainty,
              const std::string& reversibility = "r", const std::string& polarity = "pos") {
    kb.voq.add_end(
        {"s", reversibility, conclusion, polarity, premise, "dummy", "dummy", certainty});
  }
  void both(const std::string& conclusion, const std::string& premise1, const std::string& premise2,
            double certainty, const std::string& reversibility = "r") {
    kb.voq.add_end({"a", reversibility, conclusion, "pos", premise1, "pos", premise2, certainty});
  }
  void either(const std::string& conclusion, const std::string& premise1,
              const std::string& premise2, double certainty) {
    kb.voq.add_end({"o", "r", conclusion, "pos", premise1, "pos", premise2, certainty});
  }
  void formula(const std::string& conclusion, const std::string& text, double certainty) {
    kb.voq.add_end({"f", "r", conclusion, "pos", text, "dummy", "dummy", certainty});
  }

  KnowledgeBase kb;
};

}  // namespace voq
