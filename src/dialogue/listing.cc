// The rule-set listing: texts exactly as stored, reals as number_text.
#include "dialogue/listing.h"

#include <string>
#include <string_view>

#include "kb/rule_file_layout.h"
#include "screen/console.h"
#include "text/number_text.h"

namespace voq {
namespace {

std::string rule_line(const VoqRecord& rule) {
  std::string line = std::string(voq_name) + "(";
  each_field(rule, [&line](const auto& field) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, double>)
      line += number_text(field);
    else
      line += field + ",";
  });
  return line + ")";
}

// Node lines end with a full stop, unlike the rule and formula lines.
std::string node_line(std::string_view table_name, const std::string& text) {
  return std::string(table_name) + "(" + text + ").";
}

}  // namespace

void inspect(const KnowledgeBase& kb, Console& console) {
  console.clear_window();
  for (const VoqRecord& rule : kb.voq.each()) write_line(console, rule_line(rule));
  for (const Definer& formula : kb.definer.each())
    write_line(console,
               std::string(definer_name) + "(" + formula.variable + "," + formula.expression + ")");
  for (const TerminalNode& node : kb.terminal_node.each())
    write_line(console, node_line(terminal_node_name, node.text));
  for (const HypothesisNode& node : kb.hypothesis_node.each())
    write_line(console, node_line(hypothesis_node_name, node.text));
  console.new_line();
  hit_any_key(console);
}

}  // namespace voq
