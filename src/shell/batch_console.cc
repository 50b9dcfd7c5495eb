// Answers from a file first, the user second.
#include "shell/batch_console.h"

#include "runtime/cp437.h"
#include "runtime/text_encoding.h"

namespace voq {

BatchConsole::BatchConsole(const AnswersFile& answers, std::istream& input, std::ostream& dialogue)
    : PlainConsole(input, pending_, false), answers_(answers), dialogue_(dialogue) {}

std::optional<std::string> BatchConsole::prepared_answer(std::string_view subject) {
  // The same question asked again right after its prepared answer means the
  // question refused that answer.
  const auto found = answers_.answers.find(subject);
  if (prepared_unaccepted_ && subject == last_subject_ && found != answers_.answers.end())
    throw RefusedAnswer{std::string(subject), found->second};
  last_subject_ = subject;
  asked_.emplace(subject);
  prepared_unaccepted_ = found != answers_.answers.end();
  if (!prepared_unaccepted_) return std::nullopt;
  pending_.str({});
  return found->second.answer;
}

void BatchConsole::record_answer(std::string_view subject, std::string_view answer) {
  prepared_unaccepted_ = false;
  // What the accepted question wrote is done with; only an open question shows.
  pending_.str({});
  used_.emplace_back(subject, answer);
}

// The terminal is UTF-8 both ways: the dialogue goes out converted, and a
// typed character that code page 437 lacks comes in as "?", which no answer
// is, so the question is asked again instead of taking what is left.
std::optional<std::string> BatchConsole::read_line() {
  dialogue_ << cp437_to_utf8(pending_.str()) << std::flush;
  pending_.str({});
  auto line = PlainConsole::read_line();
  if (!line) return line;
  return decode_text_for_viewing(std::move(*line));
}

}  // namespace voq
