// The kinds of implication, one row each: the letter a rule record stores,
// how many premises it has, which records of it are applied, how its
// contribution is computed, how the why and how explanations put it, and the
// Make Rules form that enters it. Each layer interprets the parts of a row
// that concern it; a new kind is a new row.
#pragma once
#include <span>
#include <string_view>

#include "kb/text.h"

namespace voq {

// How the certainties of the premises become the implication's contribution.
enum class Contribution {
  single_premise,  // the one premise
  both_premises,   // the smaller of the two signed premises
  either_premise,  // the larger of the two signed premises
  formula,         // the value of the formula that is the premise
};

// Which records of the kind the evaluator applies.
enum class Walk {
  every_record,
  dummy_second_premise,  // only those whose second polarity and premise are "dummy"
};

// How the why explanation lays the record out.
enum class WhyForm { one_premise, two_premises, formula };

// What a Make Rules form asks about one premise.
struct PremiseQuestions {
  std::string_view premise;
  std::string_view not_question;
};

// The Make Rules section of the kind: the question that opens it, the title
// of each form, and the questions of its premises in order.
struct ImplicationForm {
  std::string_view question;
  std::string_view title;
  std::span<const PremiseQuestions> premises;
};

struct ImplicationKind {
  Text letter;  // the record's kind
  // 1 or 2. A kind with one premise has "dummy" as the second polarity and
  // premise of every record the evaluator puts on the why chain.
  int premises;
  Walk walk;
  Contribution contribution;
  std::string_view phrase;  // " a simple implication": the how dialogue and the why of two premises
  std::string_view why_type;  // the type the why explanation names
  WhyForm why;
  ImplicationForm form;
  std::string_view name;      // "AND implication": the explanation tree's name of the kind
  std::string_view junction;  // " AND ": what joins two premises in the tree; empty for one
};

// Every kind, in the order in which a node's implications are applied and
// their sections of Make Rules are asked: simple, AND, OR, formula.
std::span<const ImplicationKind> implication_kinds();

// The row of the letter; null for a text that is no kind.
const ImplicationKind* implication_kind(Text letter);

// The row of a record's letter when the kind's walk applies a record with
// that second polarity and premise; null for a text that is no kind and for
// a record the walk passes over.
const ImplicationKind* applied_kind(Text letter, Text polarity2, Text premise2);

}  // namespace voq
