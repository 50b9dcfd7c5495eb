// The stored vocabulary of rule records. Saved rule files rely on these texts.
// Each is interned first, at a fixed id, so that comparing a field with one
// is comparing two numbers.
#pragma once

#include "kb/text.h"

namespace voq {

inline constexpr Text simple_kind = Text::with_id(1);
inline constexpr Text and_kind = Text::with_id(2);
inline constexpr Text or_kind = Text::with_id(3);
inline constexpr Text formula_kind = Text::with_id(4);

inline constexpr Text positive = Text::with_id(5);
inline constexpr Text negative = Text::with_id(6);
inline constexpr Text dummy = Text::with_id(7);

inline constexpr Text reversible = Text::with_id(8);
inline constexpr Text not_reversible = Text::with_id(9);

static_assert(fixed_texts[simple_kind.id()] == "s" && fixed_texts[and_kind.id()] == "a" &&
              fixed_texts[or_kind.id()] == "o" && fixed_texts[formula_kind.id()] == "f" &&
              fixed_texts[positive.id()] == "pos" && fixed_texts[negative.id()] == "neg" &&
              fixed_texts[dummy.id()] == "dummy" && fixed_texts[reversible.id()] == "r" &&
              fixed_texts[not_reversible.id()] == "n");

}  // namespace voq
