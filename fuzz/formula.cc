// Formulas: the tokenizer, the expansion of general purpose formulas, the
// conversion to postfix and the evaluation, with values the input chooses.
// The formula converted once must give the steps the text stages give.
// The input is lines: the formula first, then "NAME:=EXPRESSION" lines that
// define general purpose formulas, and the other lines answer the questions
// for variable values in turn.
#include <cstdint>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "kb/knowledge_base.h"
#include "relnevl1/formula_variables.h"
#include "relnevl1/relational_expression.h"
#include "screen/fatal_error.h"
#include "screen/plain_console.h"

namespace {

voq::PostfixProgram side_by_text(voq::KnowledgeBase& kb, std::string_view side) {
  using namespace voq;
  return program_of_postfix(to_postfix(kb, mark_unary_minus(expand_definitions(kb, side))));
}

void check_conversion(voq::KnowledgeBase& kb, std::string_view formula) {
  using namespace voq;
  const CompiledFormula compiled = compile_formula(kb, formula);
  const Relation relation = split_relation(formula);
  if (compiled.left != side_by_text(kb, relation.left) ||
      compiled.relational_operator != relation.relational_operator ||
      compiled.right != side_by_text(kb, relation.right))
    voq::fuzz::finding("a formula converted once differs from its postfix texts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace voq;
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::string formula;
  std::getline(lines, formula);
  KnowledgeBase kb;
  std::string answers;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t definition = line.find(":=");
    if (definition == std::string::npos)
      answers += line + '\n';
    else
      kb.definer.add_end({line.substr(0, definition), line.substr(definition + 2)});
  }
  check_conversion(kb, formula);
  std::istringstream typed(answers);
  std::ostringstream shown;
  PlainConsole console(typed, shown, false);
  // The same formula twice: the second time the values are known.
  for (int round = 0; round < 2; ++round) {
    kb.clear_formula_stacks();
    try {
      const auto value = evaluate_formula(kb, console, formula);
      if (value && *value != 1.0 && *value != -1.0) voq::fuzz::finding("a formula gave no truth");
    } catch (const EndOfInput&) {  // the input gave no more values
    } catch (const FatalError&) {  // arithmetic overflow: the program's own end
    }
  }
  return 0;
}
