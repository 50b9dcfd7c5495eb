// The table of implication kinds.
#include "kb/implication_kinds.h"

#include "kb/vocabulary.h"

namespace voq {
namespace {

// The rows of kinds keep only spans over these three arrays, so the arrays need static storage.
// Each array has as many entries as the premises count of the rows that use it.
constexpr PremiseQuestions stated_premise[] = {
    {"What is in the premise (state it in positive form) ?",
     "Should the premise be preceded by NOT (type y/n)?  "}};
constexpr PremiseQuestions two_conditions[] = {
    {"What is the first condition in the premise?  ",
     "Should this condition be preceded by NOT (type y/n)?  "},
    {"What is the second condition in the premise?  ",
     "Should this condition be preceded by NOT (type y/n)?  "}};
constexpr PremiseQuestions formula_premise[] = {
    {"What is the formula that will be the premise?  ",
     "Should this formula be preceded by NOT (type y/n)?  "}};

// Rows are filled by position, and several neighbouring fields are string views, so swapping two
// of them would still compile. Leading and trailing spaces are part of the texts.
constexpr ImplicationKind kinds[] = {
    {simple_kind,
     1,
     Walk::every_record,
     Contribution::single_premise,
     " a simple implication",
     "simple implication",
     WhyForm::one_premise,
     {"Do you need to Define SIMPLE implication Nodes?", "     DEFINING A SIMPLE IMPLICATION  ",
      stated_premise},
     "simple implication",
     ""},
    {and_kind,
     2,
     Walk::every_record,
     Contribution::both_premises,
     " an and implication",
     " an and implication",
     WhyForm::two_premises,
     {"Do you need to Define AND implication Nodes?", "     DEFINING AN AND IMPLICATION  ",
      two_conditions},
     "AND implication",
     " AND "},
    {or_kind,
     2,
     Walk::every_record,
     Contribution::either_premise,
     " an or implication",
     " an or implication",
     WhyForm::two_premises,
     {"Do you need to Define OR implication Nodes?", "     DEFINING AN OR IMPLICATION  ",
      two_conditions},
     "OR implication",
     " OR "},
    {formula_kind,
     1,
     Walk::dummy_second_premise,
     Contribution::formula,
     " a formula implication",
     "with a formula",
     WhyForm::formula,
     {"Do you need implications with relational expressions in the Premise?",
      "     DEFINING AN IMPLICATION WITH A FORMULA IN THE PREMISE.", formula_premise},
     "formula implication",
     ""},
};

}  // namespace

std::span<const ImplicationKind> implication_kinds() {
  return kinds;
}

// Scans the rows in order; the pointer returned leads into the static table, so it stays valid and
// nobody frees it.
const ImplicationKind* implication_kind(Text letter) {
  for (const ImplicationKind& kind : kinds)
    if (kind.letter == letter) return &kind;
  return nullptr;
}

// A simple record with a stray second premise still gets its row, since its walk is every_record;
// a formula record with the same premise gets null.
const ImplicationKind* applied_kind(Text letter, Text polarity2, Text premise2) {
  const ImplicationKind* kind = implication_kind(letter);
  // The null test comes first because an unknown letter has no row to read. Either field differing
  // from dummy is enough to pass the record over, matching the formula lookup in implications() of
  // the rule network.
  if (kind && kind->walk == Walk::dummy_second_premise && (polarity2 != dummy || premise2 != dummy))
    return nullptr;
  return kind;
}

}  // namespace voq
