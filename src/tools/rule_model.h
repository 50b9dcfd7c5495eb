// The rule set as the tools see it: plain values with the line of the rule
// file each came from. Only rule_model.cc knows how the knowledge base holds
// them; every tool works on this model.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace voq {

// One implication. Texts are code page 437 bytes, as stored.
struct Implication {
  std::string kind;
  std::string reversibility;
  std::string conclusion;
  std::string polarity1;
  std::string premise1;  // the formula text for kind "f"
  std::string polarity2;
  std::string premise2;
  double certainty = 0;
  std::size_t line = 0;  // counted from 1
};

struct NodeLine {
  std::string text;
  std::size_t line = 0;
};

struct GeneralFormula {
  std::string name;
  std::string expression;
  std::size_t line = 0;
};

// A line that stopped the load, and what is wrong in it.
struct MalformedLine {
  std::size_t line = 0;
  std::string reason;
};

// "FILE, line N: what is wrong; the load stops there".
std::string stopped_load_text(const std::string& file_name, const MalformedLine& malformed);

struct LoadResult;
// The line that stopped the load and what is wrong in it; empty when the
// load lost nothing.
std::optional<MalformedLine> malformed_line(const LoadResult& load);

struct RuleModel {
  std::vector<Implication> implications;  // file order
  std::vector<NodeLine> terminals;
  std::vector<NodeLine> hypotheses;
  std::vector<GeneralFormula> general_formulas;
  std::vector<NodeLine> variable_values;  // variables with a value saved by a consultation
  std::optional<MalformedLine> malformed;
  bool empty_file = false;  // not one fact in the file
};

class KnowledgeBase;

// The rule set held in a knowledge base, every line 0 (there is no file).
RuleModel rule_model_of(const KnowledgeBase& kb);

// Reads the rule file with the reader of Load. Empty when the file cannot be
// opened; a malformed line is not a failure: the model then holds the facts
// before it and says where the load stopped.
std::optional<RuleModel> read_rule_model(const std::string& file_name);

}  // namespace voq
