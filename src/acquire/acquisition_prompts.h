// The questions that open and close the sections of the Make Rules dialogue,
// and the meaning of an answer to a NOT question.
// Where a function here reads its Console, what the read throws passes
// through (screen/console.h).
#pragma once
#include <optional>
#include <string_view>

#include "screen/console.h"

namespace voq {

// Writes the heading and the question with " -- type y/n  " and reads one key.
// True only for the lower-case key y; any other key skips the section.
bool section_question(Console& console, std::string_view heading, std::string_view question);

// Asks whether another definition of the same kind follows. True (no more)
// only for the lower-case key n; any other key means another definition.
bool more_of_this_kind(Console& console);

// "y" gives the polarity "neg", "n" gives "pos", compared as whole texts and
// case-sensitively; empty for any other answer, which refuses the definition.
std::optional<std::string_view> polarity_of_not_answer(std::string_view answer);

}  // namespace voq
