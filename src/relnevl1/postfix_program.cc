// Postfix steps: their classes, their texts, and applying them to a value stack.
#include "relnevl1/postfix_program.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "relnevl1/formula_variables.h"
#include "text/number_text.h"

namespace voq {
namespace {

// Searched in both directions: operator_step goes from text to kind and step_text from kind to
// text, so each text and each kind may stand here only once. StepKind::other has no row, since its
// text travels in the step itself.
constexpr std::array<std::pair<std::string_view, StepKind>, 7> operator_texts = {{
    {"+", StepKind::add},
    {"-", StepKind::subtract},
    {"*", StepKind::multiply},
    {"/", StepKind::divide},
    {"~", StepKind::negate},
    {"(", StepKind::open},
    {")", StepKind::close},
}};

// How tightly an operator binds; -1 for one that nothing stacks on.
int rank_of(StepKind kind) {
  switch (kind) {
    case StepKind::negate:
      return 3;
    case StepKind::multiply:
    case StepKind::divide:
      return 2;
    case StepKind::add:
    case StepKind::subtract:
      return 1;
    case StepKind::open:
      return 0;
    default:
      return -1;
  }
}

// A value that is not finite is never pushed: the step fails instead.
SideFault pushed(ValueStack& stack, std::optional<double> value, SideFault otherwise) {
  // The missing value is tested first because the next test dereferences it. NaN counts as not
  // finite too.
  if (!value) return otherwise;
  if (!std::isfinite(*value)) return SideFault::not_finite;
  stack.push(*value);
  return SideFault::none;
}

// X is the right operand (the top), Y the left one.
SideFault binary_fault(ValueStack& stack, StepKind kind) {
  // Operands are popped before the operator is known to succeed: with only 5 on the stack, "+"
  // takes the 5 and then reports a missing operand, leaving the stack empty.
  if (stack.empty()) return SideFault::missing_operand;
  const double x = stack.pop();
  if (stack.empty()) return SideFault::missing_operand;
  const double y = stack.pop();
  switch (kind) {
    case StepKind::add:
      return pushed(stack, y + x, SideFault::none);
    case StepKind::subtract:
      return pushed(stack, y - x, SideFault::none);
    case StepKind::multiply:
      return pushed(stack, y * x, SideFault::none);
    default:
      // Tested before dividing, so that a zero divisor (negative zero compares equal as well) is
      // reported as such and not as a result that is not finite.
      if (x == 0.0) return SideFault::division_by_zero;
      return pushed(stack, y / x, SideFault::none);
  }
}

// A recorded value needs no dialogue; the stack is stored before one is asked.
std::optional<double> value_of(KnowledgeBase& kb, Console& console, ValueStack& stack, Text name,
                               const VariableReading& reading) {
  if (auto recorded = recorded_variable_value(kb, console, name, reading)) return recorded;
  stack.store();
  return asked_variable_value(kb, console, name, reading);
}

// A number of at most eleven significant digits (not below the normal
// range) is the decimal that number_text writes of its value, so it reads
// back as that value; so does zero.
constexpr std::size_t written_digits = 11;

// A number beyond the range of doubles is written so that it reads back as
// one: the evaluator then refuses it where it stands.
constexpr std::string_view beyond_range_number = "1E999";

// The rest must be empty: a text whose beginning alone is a number would become several tokens in
// the postfix text.
bool reads_back_as_one_number(std::string_view text) {
  auto token = classify_token(text);
  return token && token->record.token_class == TokenClass::num && token->rest.empty();
}

// Leading and trailing zeros are left out and inner ones counted, whatever the exponent: "0.0120"
// has 2, "1200" has 2, "100.5" has 4 and "0.00" has 0.
std::size_t significant_digits(std::string_view number) {
  number = number.substr(0, number.find_first_of("eE"));
  const std::size_t first = number.find_first_not_of("0.");
  if (first == std::string_view::npos) return 0;
  const std::size_t last = number.find_last_not_of("0.");
  std::size_t count = 0;
  for (std::size_t at = first; at <= last; ++at) count += number[at] != '.';
  return count;
}

}  // namespace

std::string postfix_number_text(double value) {
  if (!std::isfinite(value)) return std::string(beyond_range_number);
  std::string text = number_text(value);
  if (reads_back_as_one_number(text)) return text;
  // A zero after the point repairs texts such as 1.E+09, which becomes 1.0E+09. If that does not
  // help, the 17 digits written below identify any finite double.
  if (const auto point = text.find(".E"); point != std::string::npos) {
    text.insert(point + 1, "0");
    if (reads_back_as_one_number(text)) return text;
  }
  char full[40];
  std::snprintf(full, sizeof full, "%.16E", value);
  return full;
}

// The result can differ from the argument, because the text may hold fewer digits than the double.
// The token is dereferenced unchecked, so postfix_number_text must always give text that
// classifies.
double postfix_value(double value) {
  return classify_token(postfix_number_text(value))->record.value;
}

PostfixStep written_number_step(std::string_view token, double value) {
  // Zero needs its own test because isnormal is false for it. "2.50" has two significant digits
  // and keeps its value without being written and read again; subnormal, infinite and longer
  // numbers take that detour.
  const bool keeps_value =
      value == 0.0 || (std::isnormal(value) && significant_digits(token) <= written_digits);
  const double written = keeps_value ? value : postfix_value(value);
  PostfixStep step{written, Text(), StepKind::number};
  if (!std::isfinite(written)) step.text = Text(postfix_number_text(value));
  return step;
}

PostfixStep token_step(const TokenRecord& record) {
  switch (record.token_class) {
    case TokenClass::num:
      return {record.value, Text(), StepKind::number};
    case TokenClass::var:
      return {0.0, Text(record.name), StepKind::variable};
    case TokenClass::op:
      break;
  }
  return operator_step(record.name);
}

PostfixStep operator_step(std::string_view text) {
  for (const auto& [operator_text, kind] : operator_texts)
    if (operator_text == text) return {0.0, Text(), kind};
  return {0.0, Text(text), StepKind::other};
}

// An empty text on a number step means that its text can be rebuilt from the value.
std::string step_text(const PostfixStep& step) {
  switch (step.kind) {
    case StepKind::number:
      return step.text.empty() ? postfix_number_text(step.value) : std::string(step.text);
    case StepKind::variable:
    case StepKind::other:
      return std::string(step.text);
    default:
      break;
  }
  for (const auto& [operator_text, kind] : operator_texts)
    if (kind == step.kind) return std::string(operator_text);
  return {};
}

bool may_stack_on(StepKind incoming, StepKind top) {
  // The first test keeps everything off ")" and other operators, whose rank of -1 any operator
  // would otherwise exceed. With "-" on top, "*" may stack (2 > 1) but a second "-" may not, so
  // 8-3-2 gives 3 and not 7. An incoming "(" has the lowest stacking rank and never passes, so a
  // caller has to push it without asking here.
  const int top_rank = rank_of(top);
  return top_rank >= 0 && rank_of(incoming) > top_rank;
}

// postfix -> { token " " }
PostfixProgram program_of_postfix(std::string_view postfix) {
  PostfixProgram program;
  std::string_view rest = postfix;
  for (auto token = classify_token(rest); token; token = classify_token(rest)) {
    PostfixStep& step = program.steps.emplace_back(token_step(token->record));
    // Must run before rest moves on, since it takes the token's own spelling from there; a later
    // fault then names the number as it was written.
    if (step.kind == StepKind::number && !std::isfinite(step.value))
      step.text = Text(next_token_view(rest)->text);
    rest = token->rest;
  }
  // One closing space is part of the postfix form. Anything else that did not classify is kept,
  // and run_program fails on it only after applying the steps before it.
  if (!rest.empty() && rest != " ") program.left_over = rest;
  return program;
}

ValueStack::ValueStack(KnowledgeBase& kb) : kb_(kb) {
  if (kb_.stackvalue.empty()) return;
  for (const StackValue& fact : kb_.stackvalue.each()) values_.push_back(fact.value);
  // The table lists the top first while the vector keeps it at the back: rows 5, 3 become {3, 5},
  // and pop gives 5.
  std::ranges::reverse(values_);
}

void ValueStack::store() {
  if (!changed_) return;
  changed_ = false;
  // The old rows go first, as the whole stack is written anew; walking the vector backwards puts
  // the top in the first row.
  if (!kb_.stackvalue.empty()) kb_.stackvalue.remove_all();
  for (auto value = values_.rbegin(); value != values_.rend(); ++value)
    kb_.stackvalue.add_end({*value});
}

void ValueStack::push(double value) {
  values_.push_back(value);
  changed_ = true;
}

// The stack must not be empty: callers test empty() before each pop.
double ValueStack::pop() {
  const double top = values_.back();
  values_.pop_back();
  changed_ = true;
  return top;
}

PostfixOutcome run_program(KnowledgeBase& kb, Console& console, ValueStack& stack,
                           const PostfixProgram& program, std::vector<VariableUse>* uses,
                           const VariableReading& reading) {
  // For 2 3 4 * + the stack goes from 2, 3, 4 to 2, 12 and then 14, which is popped as the side's
  // value. Deeper values stay on the stack. Nothing is stored at the end, so the table shows the
  // final state only once store is called.
  for (const PostfixStep& step : program.steps)
    if (const SideFault fault = apply_step(kb, console, stack, step, uses, reading);
        fault != SideFault::none)
      return {std::nullopt, fault, step_text(step)};
  if (!program.left_over.empty()) return {std::nullopt, SideFault::left_over, program.left_over};
  if (stack.empty()) return {std::nullopt, SideFault::empty, {}};
  return {stack.pop(), SideFault::none, {}};
}

SideFault apply_step(KnowledgeBase& kb, Console& console, ValueStack& stack,
                     const PostfixStep& step, std::vector<VariableUse>* uses,
                     const VariableReading& reading) {
  switch (step.kind) {
    case StepKind::number:
      return pushed(stack, step.value, SideFault::none);
    case StepKind::variable: {
      const auto value = value_of(kb, console, stack, step.text, reading);
      // Noted only when there is a value; without one, the push below turns the empty value into
      // no_value.
      if (value && uses) uses->push_back({std::string(step.text), *value});
      return pushed(stack, value, SideFault::no_value);
    }
    case StepKind::negate:
      if (stack.empty()) return SideFault::missing_operand;
      // Subtracting from 0.0 instead of flipping the sign makes the negation of zero plain 0.0 and
      // not -0.0.
      return pushed(stack, 0.0 - stack.pop(), SideFault::none);
    case StepKind::add:
    case StepKind::subtract:
    case StepKind::multiply:
    case StepKind::divide:
      return binary_fault(stack, step.kind);
    // Parentheses land here as well: they only steer the conversion to postfix and have no effect
    // on values.
    default:
      return SideFault::not_an_operator;
  }
}

}  // namespace voq
