// The table of implication kinds: found by letter, in evaluation order, and
// each row consistent with the records its form makes.
#include "kb/implication_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace voq {
namespace {

TEST(ImplicationKinds, StandInEvaluationOrderAndAreFoundByLetter) {
  std::string letters;
  for (const ImplicationKind& kind : implication_kinds()) {
    letters += kind.letter;
    EXPECT_EQ(implication_kind(kind.letter), &kind) << kind.letter;
  }
  EXPECT_EQ(letters, "saof");
  for (const char* text : {"", "S", "x", "sa", "dummy"})
    EXPECT_EQ(implication_kind(text), nullptr) << text;
}

// A form asks one question per premise; only two-premise kinds have a second
// premise to walk, explain and combine.
TEST(ImplicationKinds, EachFormAsksForTheKindsPremises) {
  for (const ImplicationKind& kind : implication_kinds()) {
    EXPECT_EQ(kind.form.premises.size(), static_cast<std::size_t>(kind.premises)) << kind.letter;
    EXPECT_EQ(kind.why == WhyForm::two_premises, kind.premises == 2) << kind.letter;
  }
}

}  // namespace
}  // namespace voq
