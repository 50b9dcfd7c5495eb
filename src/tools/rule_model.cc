// The one place that turns the tables of a loaded rule file into the model.
#include "tools/rule_model.h"

#include <map>
#include <string_view>

#include "files/files.h"
#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "kb/rule_file_layout.h"

namespace voq {
namespace {

// What is wrong in a line that stopped the load, as the reader found it.
std::string malformed_reason(const LoadResult& load) {
  if (load.problem.empty()) return "this line is not a well-formed fact";
  return load.problem;
}

bool is_name_end(char character) {
  return character == '(' || character == ',' || character == ')' || character == ']';
}

// The table name a line starts with, as the reader finds it.
std::string_view line_head(std::string_view line) {
  std::size_t length = 0;
  while (length < line.size() && !is_name_end(line[length])) ++length;
  return line.substr(0, length);
}

// For each table name, the lines that start with it, up to the line that
// stopped the load. The reader keeps file order within a table and accepts
// every line before the stop, so the k-th fact of a table is on the k-th of
// these lines.
using LinesOfTables = std::map<std::string, std::vector<std::size_t>, std::less<>>;

LinesOfTables lines_of_tables(std::string_view text, std::size_t stop) {
  LinesOfTables lines;
  std::size_t number = 0;
  while (!text.empty()) {
    if (++number == stop) break;
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    lines[std::string(line_head(line))].push_back(number);
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
  }
  return lines;
}

// The line of the index-th fact of the table; 0 if the scan found none.
std::size_t line_of(const LinesOfTables& lines, std::string_view table, std::size_t index) {
  const auto found = lines.find(table);
  if (found == lines.end() || index >= found->second.size()) return 0;
  return found->second[index];
}

Implication implication_of(const VoqRecord& rule, std::size_t line) {
  return {rule.kind,      rule.reversibility, rule.conclusion,
          rule.polarity1, rule.premise1,      rule.polarity2,
          rule.premise2,  rule.certainty,     line};
}

template <class Fact, class Make>
void add_each(const FactTable<Fact>& table, const LinesOfTables& lines, std::string_view name,
              Make&& make) {
  std::size_t index = 0;
  for (const Fact& fact : table.each()) make(fact, line_of(lines, name, index++));
}

RuleModel model_of(const KnowledgeBase& kb, const LinesOfTables& lines) {
  RuleModel model;
  add_each(kb.voq, lines, voq_name, [&](const VoqRecord& rule, std::size_t line) {
    model.implications.push_back(implication_of(rule, line));
  });
  add_each(kb.terminal_node, lines, terminal_node_name,
           [&](const TerminalNode& node, std::size_t line) {
             model.terminals.push_back({node.text, line});
           });
  add_each(kb.hypothesis_node, lines, hypothesis_node_name,
           [&](const HypothesisNode& node, std::size_t line) {
             model.hypotheses.push_back({node.text, line});
           });
  add_each(kb.definer, lines, definer_name, [&](const Definer& formula, std::size_t line) {
    model.general_formulas.push_back({formula.variable, formula.expression, line});
  });
  add_each(kb.varvalue, lines, varvalue_name, [&](const VarValue& value, std::size_t line) {
    model.variable_values.push_back({value.variable, line});
  });
  return model;
}

}  // namespace

RuleModel rule_model_of(const KnowledgeBase& kb) {
  return model_of(kb, {});
}

std::string stopped_load_text(const std::string& file_name, const MalformedLine& malformed) {
  return file_name + ", line " + std::to_string(malformed.line) + ": " + malformed.reason +
         "; the load stops there";
}

std::optional<MalformedLine> malformed_line(const LoadResult& load) {
  if (load.end != LoadEnd::stopped) return std::nullopt;
  return MalformedLine{load.line, malformed_reason(load)};
}

std::optional<RuleModel> read_rule_model(const std::string& file_name) {
  const auto text = read_file(file_name);
  if (!text) return std::nullopt;
  KnowledgeBase kb;
  const LoadResult load = load_tables(kb, file_name);
  RuleModel model = model_of(kb, lines_of_tables(*text, load.line));
  model.malformed = malformed_line(load);
  model.empty_file = load.end == LoadEnd::nothing_lost && load.line <= 1;
  return model;
}

}  // namespace voq
