// A knowledge base and a plain console with the user's answers scripted in,
// for tests that read the evaluator's dialogue as a transcript.
#pragma once
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kb/knowledge_base.h"
#include "relnevl1/arithmetic_expression.h"
#include "relnevl1/relational_expression.h"
#include "screen/plain_console.h"

namespace voq {

struct FormulaSession {
  // One answer per line, in the order the questions come.
  explicit FormulaSession(std::string answers = "")
      : input(std::move(answers)), console(input, output) {}

  // As goal evaluation does it: the stacks are emptied before each formula.
  std::optional<double> formula(std::string_view text) {
    kb.clear_formula_stacks();
    return evaluate_formula(kb, console, text);
  }
  std::optional<double> side(std::string_view text) {
    return evaluate_expression(kb, console, text);
  }
  void define(std::string_view name, std::string_view expression) {
    kb.definer.add_end({std::string(name), std::string(expression)});
  }

  // Front (top) first.
  std::vector<double> values_on_stack() const {
    std::vector<double> values;
    for (const StackValue& fact : kb.stackvalue.each()) values.push_back(fact.value);
    return values;
  }
  std::vector<std::string> operators_on_stack() const {
    std::vector<std::string> operators;
    for (const ConvStack& fact : kb.convstack.each()) operators.push_back(fact.token);
    return operators;
  }
  std::vector<std::string> variables_asked() const {
    std::vector<std::string> names;
    for (const VarValue& fact : kb.varvalue.each()) names.push_back(fact.variable);
    return names;
  }
  std::string transcript() const { return output.str(); }

  KnowledgeBase kb;
  std::istringstream input;
  std::ostringstream output;
  PlainConsole console;
};

inline std::string question(std::string_view name, std::string_view answer) {
  return "What is the value of: " + std::string(name) + "\n" + std::string(answer) + "\n";
}

inline const std::string reuse_notice =
    "  Using previously acquired values for formula variables.\n";

}  // namespace voq
