// Answers from a file first, the user second.
#include "shell/batch_console.h"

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

std::optional<std::string> BatchConsole::read_line() {
  dialogue_ << pending_.str() << std::flush;
  pending_.str({});
  return PlainConsole::read_line();
}

}  // namespace voq
