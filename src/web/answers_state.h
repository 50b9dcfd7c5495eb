// The answers that a page carries from one request to the next: the text of
// an answers file (UTF-8, one TEXT<TAB>ANSWER line per answer, in the order
// asked), so that the server keeps no session. What the client sends back is
// checked here before anything is replayed.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/answers_file.h"
#include "web/replay.h"

namespace voq {

// Bounds of the state, far above any consultation a person answers.
constexpr std::size_t longest_state = 64 * 1024;  // bytes
constexpr std::size_t most_answers = 1000;

// The code page 437 form of a UTF-8 text; empty when the text is not valid
// UTF-8 or holds a character that the code page lacks.
std::optional<std::string> cp437_text(std::string_view utf8_text);

// Reads the state. A state that is too long, holds too many answers, is not
// UTF-8 of the code page's characters or not in the answers format gives the
// message that says so instead.
struct StateReading {
  std::optional<AnswersFile> answers;
  std::string error;
};
StateReading read_state(std::string_view utf8_text);

// The state of these answers, in this order.
std::string state_text(const std::vector<std::pair<std::string, std::string>>& answers);

// Empty when the replay used every answer of the state and every certainty
// lies from -1 to 1; otherwise what is wrong with the state: an answer for a
// question that the consultation does not ask, one that its question
// refuses, or a certainty beyond the range that the page offers.
std::optional<std::string> state_fault(const Replay& replay, const AnswersFile& answers);

}  // namespace voq
