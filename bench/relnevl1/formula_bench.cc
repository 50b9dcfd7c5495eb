// Converting and evaluating formulas of the shapes rule sets use: variables
// of mixed letter case, constants written in several forms, general purpose
// formulas among the operands. Reports the nanoseconds per formula of its
// conversion and of an evaluation with every variable's value known, the
// best of five rounds.
//
//   voq_formula_bench [FORMULAS]      default 50000
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "kb/knowledge_base.h"
#include "relnevl1/relational_expression.h"
#include "screen/plain_console.h"

namespace voq {
namespace {

constexpr std::size_t variables = 200;
constexpr std::size_t definitions = 20;
constexpr int rounds = 5;

// Discards the dialogue: only the evaluator is measured.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int character) override { return character; }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

class FormulaMaker {
 public:
  // A general purpose formula's own expression names none.
  std::string operand(bool definitions_named = true) {
    switch (pick(6)) {
      case 0:
        return constants[pick(std::size(constants))];
      case 1:
        if (definitions_named) return "bmi" + std::to_string(pick(definitions));
        return variable();
      case 2:
        return "(" + operand(definitions_named) + " * " + variable() + ")";
      default:
        return variable();
    }
  }
  std::string side(bool definitions_named = true) {
    std::string text = operand(definitions_named);
    for (std::size_t more = pick(4); more > 0; --more)
      text += std::string(operators[pick(std::size(operators))]) + operand(definitions_named);
    return text;
  }
  std::string formula() {
    return side() + " " + relations[pick(std::size(relations))] + " " + side();
  }
  std::string variable() {
    const std::size_t number = pick(variables);
    return std::string(number % 3 == 0 ? "Weight" : "speed") + std::to_string(number);
  }

 private:
  static constexpr const char* constants[] = {"2.5E-1", "40000", "0.5",       "1e2",
                                              "3.75",   "10",    "40.2000004"};
  static constexpr const char* operators[] = {" + ", "*", " - ", "/", " * -"};
  static constexpr const char* relations[] = {"<", ">", "=", ">=", "<="};
  std::size_t pick(std::size_t count) { return random_() % count; }
  std::mt19937 random_{7};
};

double nanoseconds_each(std::chrono::steady_clock::time_point start, std::size_t count) {
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / static_cast<double>(count);
}

}  // namespace
}  // namespace voq

int main(int argc, char** argv) {
  using namespace voq;
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
  FormulaMaker maker;
  KnowledgeBase kb;
  for (std::size_t definition = 0; definition < definitions; ++definition)
    kb.definer.add_end({"bmi" + std::to_string(definition), maker.side(false)});
  for (std::size_t number = 0; number < variables; ++number) {
    const std::string name = (number % 3 == 0 ? "weight" : "speed") + std::to_string(number);
    kb.varvalue.add_end({name, static_cast<double>(number % 17) + 0.5});
  }
  std::vector<Text> formulas;
  for (std::size_t formula = 0; formula < count; ++formula) formulas.emplace_back(maker.formula());

  NullBuffer discard;
  std::ostream dialogue(&discard);
  std::istringstream no_input;
  PlainConsole console(no_input, dialogue, false);

  // The best of a few rounds: one slow round on a busy machine says nothing.
  double conversion = 0.0, evaluation = 0.0;
  std::size_t holding = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    FormulaCompiler compiler(kb);
    std::vector<CompiledFormula> compiled;
    compiled.reserve(count);
    for (Text formula : formulas) compiled.push_back(compiler.compile(kb, formula));
    const double converting = nanoseconds_each(start, count);

    start = std::chrono::steady_clock::now();
    holding = 0;
    for (const CompiledFormula& formula : compiled) {
      kb.clear_formula_stacks();
      holding += evaluate_compiled_formula(kb, console, formula) == 1.0;
    }
    const double evaluating = nanoseconds_each(start, count);
    conversion = round == 0 ? converting : std::min(conversion, converting);
    evaluation = round == 0 ? evaluating : std::min(evaluation, evaluating);
  }
  std::printf("formulas %zu  holding %zu  conversion %6.0f ns  evaluation %6.0f ns\n", count,
              holding, conversion, evaluation);
  return 0;
}
