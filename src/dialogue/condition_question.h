// The questions of a consultation: a terminal condition put to the user, and
// the pause after a formula that offers the why explanation. Both leave dbvoq
// equal to tdbvoq and adjustflag empty whenever they return.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// A console that keeps its prepared answers by condition: a question about a
// condition names the condition to it by its Text, which spares the console
// finding the Text of the condition's characters again, and reading them at
// all while no one is shown them. Each call writes, answers and records
// exactly as the console's write_text, prepared_answer and record_answer of
// the condition's characters would. Its prepared answer is asked for before
// the question is written, which is written only when there is none: what
// was written before a prepared answer is shown to nobody.
class ConditionAnswers {
 public:
  virtual void write_condition(Text condition) = 0;
  virtual std::optional<std::string> prepared_condition_answer(Text condition) = 0;
  virtual void record_condition_answer(Text condition, std::string_view answer) = 0;
  // The condition may be asked about soon: what answering it will read can
  // be fetched ahead. Nothing else is to change.
  virtual void expect_condition(Text condition) = 0;

 protected:
  ~ConditionAnswers() = default;
};

// Asks about the condition until an answer is accepted: "y" (1.0), "n"
// (-1.0) or a number, kept as typed whatever its range (only one beyond the
// range of reals is refused). "w" shows the next implication outward on the
// why chain; anything else asks again. The answer is added at the front of
// evidence and returned; it never fails. A console that is ConditionAnswers
// is asked and told through those.
//
// A caller may keep records of the why chain back from dbvoq and tdbvoq
// while nothing can see them: write_why_chain then puts them in, and is
// called before the console reads a line or the why walk starts. A prepared
// answer other than "w" needs neither, so a batch consultation answers
// without touching the chain.
double ask_condition(KnowledgeBase& kb, Console& console, Text condition,
                     const std::function<void()>& write_why_chain = nullptr);
// The same for a caller that asks many questions and has found once whether
// the console is ConditionAnswers: answers is the console as one, or null.
double ask_condition(KnowledgeBase& kb, Console& console, ConditionAnswers* answers, Text condition,
                     const std::function<void()>& write_why_chain);
// Offers the why explanation until the user types "c".
void why_or_continue(KnowledgeBase& kb, Console& console);

}  // namespace voq
