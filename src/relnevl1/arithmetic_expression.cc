// Operator-precedence conversion to postfix and the postfix evaluator.
#include "relnevl1/arithmetic_expression.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "relnevl1/formula_variables.h"
#include "text/number_text.h"

namespace voq {
namespace {

// (incoming, top): the incoming operator may be pushed onto the top one.
// "~" binds tightest, then "*" and "/", then "+" and "-"; an operator never
// stacks on one of its own rank, which makes equal ranks group from the left.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> precedence_pairs = {{
    {"~", "/"},
    {"~", "*"},
    {"~", "+"},
    {"~", "-"},
    {"~", "("},
    {"/", "+"},
    {"/", "-"},
    {"/", "("},
    {"*", "+"},
    {"*", "-"},
    {"*", "("},
    {"+", "("},
    {"-", "("},
}};

// A number beyond the range of doubles is written so that it reads back as
// one: the evaluator then refuses it where it stands.
constexpr std::string_view beyond_range_number = "1E999";

// The operator stack of a conversion: table convstack, front = top.
class TableOperators {
 public:
  explicit TableOperators(KnowledgeBase& kb) : kb_(kb) {}
  std::optional<std::string> top() const {
    auto top = kb_.convstack.each().first();
    if (!top) return std::nullopt;
    return top->token;
  }
  void push(std::string_view token) { kb_.convstack.add_front({std::string(token)}); }
  std::string pop() {
    return kb_.convstack.remove_first_match([](const ConvStack&) { return true; })->token;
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
  std::optional<std::string> top() const {
    if (operators_.empty()) return std::nullopt;
    return operators_.back();
  }
  void push(std::string_view token) { operators_.emplace_back(token); }
  std::string pop() {
    std::string top = std::move(operators_.back());
    operators_.pop_back();
    return top;
  }
  bool empty() const { return operators_.empty(); }

 private:
  std::vector<std::string> operators_;
};

template <class Operators>
std::string place_token_on(Operators& operators, std::string postfix, const TokenRecord& token);
template <class Operators>
std::string flush_operators_of(Operators& operators, std::string postfix);

template <class Operators>
std::string to_postfix_on(Operators& operators, std::string_view marked_text) {
  std::string postfix;
  for (auto token = classify_token(marked_text); token; token = classify_token(token->rest))
    postfix = place_token_on(operators, std::move(postfix), token->record);
  return flush_operators_of(operators, std::move(postfix));
}

std::optional<double> pop_value(KnowledgeBase& kb) {
  auto top = kb.stackvalue.remove_first_match([](const StackValue&) { return true; });
  if (!top) return std::nullopt;
  return top->value;
}

// A value that is not finite is never pushed: the token fails instead.
bool push_value(KnowledgeBase& kb, std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return false;
  kb.stackvalue.add_front({*value});
  return true;
}

bool reads_back_as_one_number(std::string_view text) {
  auto token = classify_token(text);
  return token && token->record.token_class == TokenClass::num && token->rest.empty();
}

// X is the right operand (the top), Y the left one; empty on a division by
// zero or an operator that is not one of the four.
std::optional<double> binary_result(std::string_view operator_text, double y, double x) {
  if (operator_text == "+") return y + x;
  if (operator_text == "-") return y - x;
  if (operator_text == "*") return y * x;
  if (operator_text == "/" && x != 0.0) return y / x;
  return std::nullopt;
}

bool is_binary_operator(std::string_view text) {
  return text == "+" || text == "-" || text == "*" || text == "/";
}

// A value that is not finite is never pushed: the token fails instead.
SideFault pushed(KnowledgeBase& kb, std::optional<double> value, SideFault otherwise) {
  if (!value) return otherwise;
  return push_value(kb, value) ? SideFault::none : SideFault::not_finite;
}

SideFault operator_fault(KnowledgeBase& kb, std::string_view operator_text) {
  if (operator_text == "~") {
    auto x = pop_value(kb);
    if (!x) return SideFault::missing_operand;
    return pushed(kb, 0.0 - *x, SideFault::none);
  }
  if (!is_binary_operator(operator_text)) return SideFault::not_an_operator;
  auto x = pop_value(kb);
  if (!x) return SideFault::missing_operand;
  auto y = pop_value(kb);
  if (!y) return SideFault::missing_operand;
  return pushed(kb, binary_result(operator_text, *y, *x), SideFault::division_by_zero);
}

SideFault token_fault(KnowledgeBase& kb, Console& console, const TokenRecord& token,
                      std::vector<VariableUse>* uses) {
  switch (token.token_class) {
    case TokenClass::var: {
      const auto value = variable_value(kb, console, token.name);
      if (value && uses) uses->push_back({token.name, *value});
      return pushed(kb, value, SideFault::no_value);
    }
    case TokenClass::num:
      return pushed(kb, token.value, SideFault::none);
    case TokenClass::op:
      return operator_fault(kb, token.name);
  }
  return SideFault::not_an_operator;
}

// The token as the postfix text holds it.
std::string token_text(std::string_view rest_at_token) {
  const auto token = next_token(rest_at_token);
  return token ? token->text : std::string();
}

}  // namespace

std::optional<double> evaluate_expression(KnowledgeBase& kb, Console& console,
                                          std::string_view text) {
  const std::string marked = mark_unary_minus(text);
  const std::string postfix = to_postfix(kb, marked);
  return evaluate_postfix(kb, console, postfix);
}

// side -> operand { operator operand }, operators ranked by precedence_pairs,
// with "(" side ")" as an operand and "~" before any operand
std::string to_postfix(KnowledgeBase& kb, std::string_view marked_text) {
  if (kb.convstack.empty()) {
    LocalOperators operators;
    return to_postfix_on(operators, marked_text);
  }
  TableOperators operators(kb);
  return to_postfix_on(operators, marked_text);
}

std::string place_token(KnowledgeBase& kb, std::string postfix, const TokenRecord& token) {
  TableOperators operators(kb);
  return place_token_on(operators, std::move(postfix), token);
}

std::string flush_operators(KnowledgeBase& kb, std::string postfix) {
  TableOperators operators(kb);
  return flush_operators_of(operators, std::move(postfix));
}

namespace {

// The first rule that applies is taken; popping an operator that may not be
// stacked under the incoming one repeats the step with the same token.
template <class Operators>
std::string place_token_on(Operators& operators, std::string postfix, const TokenRecord& token) {
  if (token.token_class != TokenClass::op) {
    postfix += token.token_class == TokenClass::var ? token.name : postfix_number_text(token.value);
    postfix += " ";
    return postfix;
  }
  const std::string& incoming = token.name;
  if (incoming == "(") {
    operators.push(incoming);
    return postfix;
  }
  for (auto top = operators.top(); top; top = operators.top()) {
    if (may_stack_on(incoming, *top)) break;
    if (incoming == ")" && *top == "(") {
      operators.pop();  // the pair of parentheses disappears
      return postfix;
    }
    postfix += operators.pop() + " ";
  }
  // Also an unmatched ")" or an unknown operator on an empty stack: both
  // reach the postfix text, where they cannot be applied.
  operators.push(incoming);
  return postfix;
}

template <class Operators>
std::string flush_operators_of(Operators& operators, std::string postfix) {
  while (!operators.empty()) postfix += operators.pop() + " ";
  return postfix;
}

}  // namespace

bool may_stack_on(std::string_view incoming, std::string_view top) {
  for (const auto& [pair_incoming, pair_top] : precedence_pairs)
    if (pair_incoming == incoming && pair_top == top) return true;
  return false;
}

// A single significant digit in exponent form (1.E+09) reads back as 1, ".",
// E, +, 09; a zero after the point makes it one number with the same value.
std::string postfix_number_text(double value) {
  if (!std::isfinite(value)) return std::string(beyond_range_number);
  std::string text = number_text(value);
  if (reads_back_as_one_number(text)) return text;
  if (const auto point = text.find(".E"); point != std::string::npos) {
    text.insert(point + 1, "0");
    if (reads_back_as_one_number(text)) return text;
  }
  char full[40];
  std::snprintf(full, sizeof full, "%.16E", value);
  return full;
}

// postfix -> { token " " }
std::optional<double> evaluate_postfix(KnowledgeBase& kb, Console& console,
                                       std::string_view postfix) {
  return postfix_outcome(kb, console, postfix).value;
}

PostfixOutcome postfix_outcome(KnowledgeBase& kb, Console& console, std::string_view postfix,
                               std::vector<VariableUse>* uses) {
  std::string_view rest = postfix;
  for (auto token = classify_token(rest); token; token = classify_token(rest)) {
    if (const SideFault fault = token_fault(kb, console, token->record, uses);
        fault != SideFault::none)
      return {std::nullopt, fault, token_text(rest)};
    rest = token->rest;
  }
  if (!rest.empty() && rest != " ") return {std::nullopt, SideFault::left_over, std::string(rest)};
  const auto value = pop_value(kb);
  if (!value) return {std::nullopt, SideFault::empty, {}};
  return {value, SideFault::none, {}};
}

bool apply_token(KnowledgeBase& kb, Console& console, const TokenRecord& token) {
  return token_fault(kb, console, token, nullptr) == SideFault::none;
}

}  // namespace voq
