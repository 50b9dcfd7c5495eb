// Where the values of formula variables come from: the general purpose
// formulas of table definer, substituted into a side before it is evaluated,
// and the user, asked once per consultation with the answer kept in varvalue.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// The side with every token that names a general purpose formula (exactly,
// letter case included) replaced by "(" + its expression + ")". The first
// definer fact of a name counts; inserted expressions are not expanded again.
std::string expand_definitions(const KnowledgeBase& kb, std::string_view side);

// The recorded values of formula variables kept for one consultation: each
// read from varvalue at its first use and kept, with the answers given since,
// so that varvalue is read once per variable. It holds while varvalue changes
// only by the questions asked through it, as it does during a consultation.
class KeptVariableValues {
 public:
  // What varvalue_of(name).first() gives.
  std::optional<double> recorded(const KnowledgeBase& kb, Text name);
  // The answer that was just added at the end of varvalue.
  void answered(Text name, double value);

 private:
  // Open addressing by id: a variable's value is one cache line away.
  struct Kept {
    Text::Id id = 0;  // 0: a free place (the empty text names no variable)
    bool recorded = false;
    double value = 0.0;
  };
  Kept& kept_of(Text name);
  void grow();

  std::vector<Kept> kept_;
  std::size_t size_ = 0;
};

// How the variables of a formula are read: through the values a consultation
// keeps (null: varvalue at every use), and with what to do before a question
// reads a line from the console (null or empty: nothing).
struct VariableReading {
  KeptVariableValues* kept = nullptr;
  const std::function<void()>* before_reading = nullptr;
};

// The value of the variable (a lower-case name). A recorded value is delivered
// with the notice line "  Using previously acquired values for formula
// variables."; otherwise the user is asked ("What is the value of: " and the
// name on its own line) and the answer is added at the end of varvalue. Empty
// when the answer is Esc, not a number, or beyond the range of doubles:
// nothing is recorded or written then, and the question is not repeated.
std::optional<double> variable_value(KnowledgeBase& kb, Console& console, Text name,
                                     const VariableReading& reading = {});
// The two halves of variable_value: the recorded value with its notice line
// (empty, and nothing written, when none is recorded), and the question.
std::optional<double> recorded_variable_value(KnowledgeBase& kb, Console& console, Text name,
                                              const VariableReading& reading = {});
std::optional<double> asked_variable_value(KnowledgeBase& kb, Console& console, Text name,
                                           const VariableReading& reading = {});

}  // namespace voq
