// A side of a formula in postfix order as a list of classified steps, made
// once and applied at every use, and the value stack the steps work on: a
// copy of table stackvalue that is written back whenever anything outside
// the evaluation may look at the table.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kb/knowledge_base.h"
#include "kb/text.h"
#include "relnevl1/formula_variables.h"
#include "relnevl1/tokenizer.h"
#include "screen/console.h"

namespace voq {

enum class StepKind : std::uint8_t {
  number,
  variable,
  add,       // "+"
  subtract,  // "-"
  multiply,  // "*"
  divide,    // "/"
  negate,    // "~"
  open,      // "("
  close,     // ")"
  other,     // any other operator text, which cannot be applied
};

// The kind last, so that a step takes 16 bytes.
struct PostfixStep {
  double value = 0.0;  // number: the value it pushes (infinite when beyond range)
  // variable: the lower-case name; other: the operator; number: its text in
  // the postfix text when the value is not finite (else empty).
  Text text;
  StepKind kind = StepKind::other;
  bool operator==(const PostfixStep&) const = default;
};

// The step of a classified token (relnevl1/tokenizer.h), a number valued as
// written.
PostfixStep token_step(const TokenRecord& record);
// The step of an operator token: one of the eight operator kinds.
PostfixStep operator_step(std::string_view text);
// The token as a postfix text holds it: a number's text, or postfix_number_text
// of its value when it has none.
std::string step_text(const PostfixStep& step);
// How a number is written into a postfix text: number_text of it, unless that
// would not read back as one number (1.E+09 does not), then a form that does.
std::string postfix_number_text(double value);
// The value the evaluator reads back from postfix_number_text of the value.
double postfix_value(double value);
// The step of a number token of a side converted once: it pushes what the
// evaluator reads back from the postfix text the number is written into.
// The value is the token's as written.
PostfixStep written_number_step(std::string_view token, double value);
// Whether the incoming operator may be pushed directly onto the top one:
// "~" binds tightest, then "*" and "/", then "+" and "-", all above "("; an
// operator never stacks on one of its own rank, which makes equal ranks
// group from the left, and nothing stacks on "~", ")" or another operator.
bool may_stack_on(StepKind incoming, StepKind top);

struct PostfixProgram {
  std::vector<PostfixStep> steps;
  std::string left_over;  // text after the last token, which fails the side
  bool operator==(const PostfixProgram&) const = default;
};

// The steps of a postfix text, each token classified as classify_token
// (relnevl1/tokenizer.h) does, numbers valued as written.
PostfixProgram program_of_postfix(std::string_view postfix);

// Why a side gave no value.
enum class SideFault {
  none,
  no_value,          // the variable named by the token got no value
  division_by_zero,  // at the token "/"
  not_finite,        // the token's result (or the number itself) is beyond the range of doubles
  missing_operand,   // the operator has too few operands
  not_an_operator,   // the token, such as "(" or "^", cannot be applied
  left_over,         // text after the last token
  empty,             // no value left at the end
};

// A formula variable's value as a side used it.
struct VariableUse {
  std::string name;
  double value = 0.0;
};

// The evaluation of a side: its value, or the fault and the text of the
// token where it failed.
struct PostfixOutcome {
  std::optional<double> value;
  SideFault fault = SideFault::none;
  std::string token;
};

// The values of table stackvalue while steps are applied, top last.
class ValueStack {
 public:
  // Takes the values the table holds.
  explicit ValueStack(KnowledgeBase& kb);
  // Makes the table hold the values, top first.
  void store();

  bool empty() const { return values_.empty(); }
  void push(double value);
  double pop();

 private:
  KnowledgeBase& kb_;
  std::vector<double> values_;
  bool changed_ = false;  // since the table last held the values
};

// Applies the steps in order, then pops the side's value. A failing step
// stops the side: values popped before it are lost and it pushes nothing.
// Adds the value of every variable applied, in order, to the uses when they
// are given. The stack is stored before a variable's value is asked.
// Variables are read as the reading says (relnevl1/formula_variables.h).
PostfixOutcome run_program(KnowledgeBase& kb, Console& console, ValueStack& stack,
                           const PostfixProgram& program, std::vector<VariableUse>* uses = nullptr,
                           const VariableReading& reading = {});
// Applies one step; none when it succeeds.
SideFault apply_step(KnowledgeBase& kb, Console& console, ValueStack& stack,
                     const PostfixStep& step, std::vector<VariableUse>* uses = nullptr,
                     const VariableReading& reading = {});

}  // namespace voq
