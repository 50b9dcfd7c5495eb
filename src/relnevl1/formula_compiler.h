// Formulas converted once: each side expanded (general purpose formulas put
// in), marked (unary minus as "~") and put in postfix order as steps, so a
// consultation converts each formula once and only applies the steps at
// every use.
#pragma once
#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kb/knowledge_base.h"
#include "relnevl1/arithmetic_expression.h"
#include "relnevl1/formula_variables.h"
#include "relnevl1/postfix_program.h"
#include "relnevl1/token_table.h"

namespace voq {

struct CompiledFormula {
  PostfixProgram left;
  std::string relational_operator;
  PostfixProgram right;
  // The values its variables are read through (null: varvalue at every use).
  KeptVariableValues* kept_values = nullptr;
};

// A formula to convert ahead: its text and the place where the converted
// formula goes; no place for a job without a formula.
struct FormulaJob {
  Text formula;
  std::unique_ptr<CompiledFormula>* place = nullptr;
};

// Converts formulas with the general purpose formulas of a knowledge base as
// they were when it was made: table definer must not change while it is used.
// The formulas it makes read their variables through values it keeps
// (relnevl1/formula_variables.h), so they must not outlive it, and only their
// own questions may change varvalue while they are used, as during one
// consultation.
class FormulaCompiler {
 public:
  explicit FormulaCompiler(const KnowledgeBase& kb);
  FormulaCompiler(const FormulaCompiler&) = delete;
  FormulaCompiler& operator=(const FormulaCompiler&) = delete;
  // Stops converting ahead and waits for the threads that do it.
  ~FormulaCompiler();

  // The steps of the postfix texts that converting the formula gives: each
  // side expanded, marked and converted to postfix as expand_definitions,
  // mark_unary_minus and to_postfix do, every number already as the
  // evaluator reads it back from the postfix text. With an empty convstack a
  // formula always converts to the same steps; with one that is not empty
  // the left side's conversion uses it and empties it, as to_postfix does.
  CompiledFormula compile(KnowledgeBase& kb, std::string_view formula);

  // Starts converting the formulas of the jobs in order, as compile converts
  // them on an empty convstack, on threads of its own while the caller goes
  // on (on none when the system gives no thread). Nobody else may touch the
  // places until formula_of_job has given their formulas, and the compiler
  // converts nothing else from then on.
  void compile_ahead(const KnowledgeBase& kb, std::vector<FormulaJob> jobs);
  // The formula of a job with a place: the one converted ahead when it is
  // done; else converted now on the caller's thread, or, when a thread is
  // converting it, waited for. Throws what converting throws.
  const CompiledFormula& formula_of_job(std::size_t job);
  // Stops converting ahead and waits for the threads that do it; the jobs
  // they have not done stay undone.
  void stop_converting_ahead();

 private:
  struct Definition {
    Text expression;
    bool converted = false;
    // The marked tokens of the expression, which always stands after "(".
    std::vector<PostfixStep> steps;
    bool cut = false;  // the expression holds a byte 0, which ends the side there
  };

  // What a token stands for wherever it stands, except that a "-" after
  // the start or after a token that starts a unary minus is "~": the
  // general purpose formula it names (letter case and all), and the step it
  // is otherwise, the one it always is inside a formula's expression.
  struct TokenMeaning {
    Definition* definition = nullptr;
    PostfixStep step;
  };

  struct Ahead;
  void convert_ahead(FormulaCompiler& converter);
  CompiledFormula compile_unstacked(std::string_view formula);
  PostfixProgram compile_side(std::string_view side);
  TokenMeaning meaning_of(std::string_view token);
  Definition* definition_named(std::string_view token);
  void convert(Definition& definition);
  PostfixStep marked_step(std::string_view token, bool after_unary_start);

  std::unordered_map<std::string_view, Definition> definitions_;
  std::bitset<256> first_bytes_;  // of the names that definitions_ holds
  // Every token met so far, as written.
  TokenTable<TokenMeaning> tokens_;
  // Kept from one formula to the next for their memory.
  std::string squeezed_;
  PostfixConversion conversion_;
  KeptVariableValues kept_values_;
  std::unique_ptr<Ahead> ahead_;  // of compile_ahead
};

// FormulaCompiler(kb).compile(kb, formula), reading its variables from
// varvalue at every use.
CompiledFormula compile_formula(KnowledgeBase& kb, std::string_view formula);

}  // namespace voq
