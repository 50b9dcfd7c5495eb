// Operator-precedence conversion to postfix and the postfix evaluator.
#include "relnevl1/arithmetic_expression.h"

#include <utility>
#include <vector>

namespace voq {
namespace {

// The operator stack of a conversion: table convstack, front = top.
class TableOperators {
 public:
  explicit TableOperators(KnowledgeBase& kb) : kb_(kb) {}
  std::optional<PostfixStep> top() const {
    auto top = kb_.convstack.each().first();
    if (!top) return std::nullopt;
    return operator_step(top->token);
  }
  void push(const PostfixStep& step) { kb_.convstack.add_front({step_text(step)}); }
  PostfixStep pop() {
    return operator_step(
        kb_.convstack.remove_first_match([](const ConvStack&) { return true; })->token);
  }
  bool empty() const { return kb_.convstack.empty(); }

 private:
  KnowledgeBase& kb_;
};

// The same stack held by the conversion alone. A conversion that starts on an
// empty convstack ends on an empty one and shows its stack to nobody, so it
// may keep the stack here and leave the table untouched.
class LocalOperators {
 public:
  explicit LocalOperators(std::vector<PostfixStep>& operators) : operators_(operators) {}
  std::optional<PostfixStep> top() const {
    if (operators_.empty()) return std::nullopt;
    return operators_.back();
  }
  void push(const PostfixStep& step) { operators_.push_back(step); }
  PostfixStep pop() {
    const PostfixStep top = operators_.back();
    operators_.pop_back();
    return top;
  }
  bool empty() const { return operators_.empty(); }

 private:
  std::vector<PostfixStep>& operators_;
};

// The first rule that applies is taken; popping an operator that may not be
// stacked under the incoming one repeats the step with the same token.
template <class Operators>
void place_step_on(Operators& operators, std::vector<PostfixStep>& postfix,
                   const PostfixStep& step) {
  if (step.kind == StepKind::number || step.kind == StepKind::variable) {
    postfix.push_back(step);
    return;
  }
  if (step.kind == StepKind::open) {
    operators.push(step);
    return;
  }
  for (auto top = operators.top(); top; top = operators.top()) {
    if (may_stack_on(step.kind, top->kind)) break;
    if (step.kind == StepKind::close && top->kind == StepKind::open) {
      operators.pop();  // the pair of parentheses disappears
      return;
    }
    postfix.push_back(operators.pop());
  }
  // Also an unmatched ")" or an unknown operator on an empty stack: both
  // reach the postfix text, where they cannot be applied.
  operators.push(step);
}

template <class Operators>
void flush_operators_of(Operators& operators, std::vector<PostfixStep>& postfix) {
  while (!operators.empty()) postfix.push_back(operators.pop());
}

template <class Operators>
std::vector<PostfixStep> postfix_steps_on(Operators& operators, std::string_view marked_text) {
  std::vector<PostfixStep> postfix;
  for (auto token = classify_token(marked_text); token; token = classify_token(token->rest))
    place_step_on(operators, postfix, token_step(token->record));
  flush_operators_of(operators, postfix);
  return postfix;
}

std::string with_texts_of(std::string postfix, const std::vector<PostfixStep>& steps) {
  for (const PostfixStep& step : steps) {
    postfix += step_text(step);
    postfix += ' ';
  }
  return postfix;
}

}  // namespace

std::optional<double> evaluate_expression(KnowledgeBase& kb, Console& console,
                                          std::string_view text) {
  const std::string marked = mark_unary_minus(text);
  const std::string postfix = to_postfix(kb, marked);
  return evaluate_postfix(kb, console, postfix);
}

// side -> operand { operator operand }, operators ranked by may_stack_on,
// with "(" side ")" as an operand and "~" before any operand
std::string to_postfix(KnowledgeBase& kb, std::string_view marked_text) {
  if (kb.convstack.empty()) {
    std::vector<PostfixStep> stack;
    LocalOperators operators(stack);
    return with_texts_of({}, postfix_steps_on(operators, marked_text));
  }
  TableOperators operators(kb);
  return with_texts_of({}, postfix_steps_on(operators, marked_text));
}

std::string place_token(KnowledgeBase& kb, std::string postfix, const TokenRecord& token) {
  TableOperators operators(kb);
  std::vector<PostfixStep> placed;
  place_step_on(operators, placed, token_step(token));
  return with_texts_of(std::move(postfix), placed);
}

std::string flush_operators(KnowledgeBase& kb, std::string postfix) {
  TableOperators operators(kb);
  std::vector<PostfixStep> flushed;
  flush_operators_of(operators, flushed);
  return with_texts_of(std::move(postfix), flushed);
}

bool may_stack_on(std::string_view incoming, std::string_view top) {
  return may_stack_on(operator_step(incoming).kind, operator_step(top).kind);
}

void PostfixConversion::place(const PostfixStep& step) {
  LocalOperators operators(operators_);
  place_step_on(operators, steps_, step);
}

// The steps are copied out so that their memory stays for the next side.
PostfixProgram PostfixConversion::finish() {
  LocalOperators operators(operators_);
  flush_operators_of(operators, steps_);
  PostfixProgram program{{steps_.begin(), steps_.end()}, {}};
  steps_.clear();
  return program;
}

std::optional<double> evaluate_postfix(KnowledgeBase& kb, Console& console,
                                       std::string_view postfix) {
  return postfix_outcome(kb, console, postfix).value;
}

PostfixOutcome postfix_outcome(KnowledgeBase& kb, Console& console, std::string_view postfix,
                               std::vector<VariableUse>* uses) {
  ValueStack stack(kb);
  PostfixOutcome outcome = run_program(kb, console, stack, program_of_postfix(postfix), uses);
  stack.store();
  return outcome;
}

bool apply_token(KnowledgeBase& kb, Console& console, const TokenRecord& token) {
  ValueStack stack(kb);
  const SideFault fault = apply_step(kb, console, stack, token_step(token));
  stack.store();
  return fault == SideFault::none;
}

}  // namespace voq
