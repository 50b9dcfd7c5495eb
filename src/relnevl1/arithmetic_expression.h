// The value of one side of a formula: the side is converted to a postfix text
// with the operator stack in table convstack, and the postfix text is run on
// the value stack in table stackvalue. Both stacks are knowledge-base tables,
// so what a failed side leaves on them stays there (and is saved with the
// other tables) until the stacks are cleared.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kb/knowledge_base.h"
#include "relnevl1/postfix_program.h"
#include "relnevl1/tokenizer.h"
#include "screen/console.h"

namespace voq {

// The side's value; empty when the side is malformed (an operator with too
// few operands, an unknown operator, an unmatched parenthesis, an empty side),
// when a variable gets no value, on a division by zero, and when a number or
// any intermediate result is not a finite double. Variables are asked in the
// order they stand in the side, up to the failing token.
std::optional<double> evaluate_expression(KnowledgeBase& kb, Console& console,
                                          std::string_view text);

// The postfix text of a marked side: each token followed by one blank.
// Leaves convstack as it found it (everything pushed is flushed).
std::string to_postfix(KnowledgeBase& kb, std::string_view marked_text);
// One conversion step: the postfix text so far, with the token placed.
std::string place_token(KnowledgeBase& kb, std::string postfix, const TokenRecord& token);
// Whether the incoming operator may be pushed directly onto the top one
// (may_stack_on of their steps).
bool may_stack_on(std::string_view incoming, std::string_view top);
// Pops every operator left on convstack onto the end of the postfix text.
std::string flush_operators(KnowledgeBase& kb, std::string postfix);
// The value of a postfix text; empty when a token cannot be applied, when the
// text does not end after its last token and one blank, or when no value is
// left to pop at the end.
std::optional<double> evaluate_postfix(KnowledgeBase& kb, Console& console,
                                       std::string_view postfix);

// evaluate_postfix, which it is, telling why it failed and adding the value
// of every variable token applied, in order, to the uses when they are given.
PostfixOutcome postfix_outcome(KnowledgeBase& kb, Console& console, std::string_view postfix,
                               std::vector<VariableUse>* uses = nullptr);
// Applies one postfix token to stackvalue. Values popped before a failure
// are lost; nothing is pushed when it fails.
bool apply_token(KnowledgeBase& kb, Console& console, const TokenRecord& token);

// The conversion to postfix order of a side whose tokens come as steps, in
// the order they stand: what to_postfix makes of the same tokens, as steps,
// on an operator stack of its own. One conversion may convert one side after
// another.
class PostfixConversion {
 public:
  void place(const PostfixStep& step);
  // Flushes the operators left and delivers the steps; the conversion is
  // then ready for the next side.
  PostfixProgram finish();

 private:
  std::vector<PostfixStep> operators_;
  std::vector<PostfixStep> steps_;
};

}  // namespace voq
