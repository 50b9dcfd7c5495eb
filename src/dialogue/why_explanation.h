// The why explanation: one implication of the why chain put into fixed
// English sentences, and the phrases for rule kinds and polarities.
#pragma once
#include <optional>
#include <string_view>

#include "kb/knowledge_base.h"
#include "screen/console.h"

namespace voq {

// " an and implication", " an or implication", " a simple implication",
// " a formula implication" for "a", "o", "s", "f"; empty for any other text.
std::optional<std::string_view> kind_phrase(std::string_view kind);
// "as you see it." for "pos", "prefaced by not." for "neg"; empty otherwise.
std::optional<std::string_view> polarity_phrase(std::string_view polarity);

// Clears the current window and explains the record: what it concludes, its
// premises with their polarity, and the rule's own certainty. False for a kind
// it does not know (only the cleared window and a line break are written) or a
// polarity it does not know (the lines before that premise's polarity stay).
bool explain_rule(Console& console, const VoqRecord& record);

}  // namespace voq
