// Answers from a file first, the user second.
#include "shell/batch_console.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <utility>

#include "kb/fetch_ahead.h"
#include "shell/work_beside.h"
#include "text/cp437.h"
#include "text/text_encoding.h"

namespace voq {
namespace {

constexpr std::string_view variable_prompt = "What is the value of: ";
constexpr char escape_character = 27;

void append_number(std::string& out, int number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

using SubjectEntry = SubjectAnswers::value_type;

// Whether the console names the subject so: console_subject, without making it.
bool names(const AnswerSubject& subject, std::string_view name) {
  if (!subject.variable) return name == subject.text;
  return name.starts_with('$') && name.substr(1) == subject.text;
}

// By first line, then by subject as the console names it.
bool warned_before(const SubjectEntry* left, const SubjectEntry* right) {
  const int left_line = left->second.front().line;
  const int right_line = right->second.front().line;
  if (left_line != right_line) return left_line < right_line;
  return console_subject(left->first) < console_subject(right->first);
}

}  // namespace

// The plain console's own output is never written to: the batch console
// keeps what is written itself, and its input is read without echo.
// Room for an answer to each of the file's subjects is taken at once: a
// large file's answers would otherwise be copied as the lists grow, into
// fresh memory each time. Only the room used is ever written.
BatchConsole::BatchConsole(const AnswersFile& answers, std::istream& input, std::ostream& dialogue)
    : PlainConsole(input, dialogue, false), dialogue_(dialogue), cursors_(answers.answers) {
  given_.reserve(answers.answers.size());
  used_.reserve(answers.answers.size());
}

bool BatchConsole::was_asked(const AnswerSubject& subject) const {
  if (const AnswerCursor* cursor = cursors_.find(subject)) return cursor->was_asked();
  return asked_outside_file_.contains(subject);
}

void BatchConsole::write_text(std::string_view text) {
  if (text == variable_prompt) asking_variable_ = true;
  pending_ += text;
}

void BatchConsole::new_line() {
  pending_ += '\n';
}

// The question about the condition follows at once, so a condition whose
// text is the variables' prompt needs no looking at: whatever the prompt
// marked, that question leaves unmarked.
void BatchConsole::write_condition(Text condition) {
  pending_conditions_.emplace_back(pending_.size(), condition);
}

void BatchConsole::clear_pending() {
  pending_.clear();
  pending_conditions_.clear();
}

std::string BatchConsole::pending_text() const {
  std::string text;
  std::size_t written = 0;
  for (const auto& [place, condition] : pending_conditions_) {
    text.append(pending_, written, place - written);
    text += condition;
    written = place;
  }
  text.append(pending_, written);
  return text;
}

std::optional<std::string> BatchConsole::prepared_answer(std::string_view subject) {
  const bool variable = asking_variable_ && subject.starts_with('$');
  return prepared({variable, Text(variable ? subject.substr(1) : subject)});
}

// A condition whose text begins with "$" is named as a variable is, and the
// prompt alone tells them apart.
std::optional<std::string> BatchConsole::prepared_condition_answer(Text condition) {
  if (asking_variable_ && condition.view().starts_with('$'))
    return BatchConsole::prepared_answer(condition);
  return prepared({false, condition});
}

std::optional<std::string> BatchConsole::prepared(AnswerSubject asked) {
  asking_variable_ = false;
  last_asked_ = asked;
  AnswerCursor* const cursor = cursors_.find(asked);
  if (!cursor) {
    asked_outside_file_.insert(asked);
    typed_subject_ = asked;
    return std::nullopt;
  }
  const std::optional<std::string_view> answer = cursor->next_answer();
  // An accepted answer is never asked for again, so a question that has had
  // all its answers refused the last one.
  if (!answer) throw RefusedAnswer{console_subject(asked), cursor->last_answer()};
  given_.push_back({asked, *answer});
  clear_pending();
  if (answer->find(escape_character) == std::string::npos) return std::string(*answer);
  left_with_escape_ = true;
  return std::nullopt;
}

void BatchConsole::record_answer(std::string_view subject, std::string_view answer) {
  if (!given_.empty() && given_.back().answer == answer && names(given_.back().subject, subject))
    return use_last_given();
  // What the accepted question wrote is done with; only an open question shows.
  clear_pending();
  used_.push_back(told_mark | static_cast<std::uint32_t>(told_.size()));
  told_.emplace_back(subject, answer);
}

void BatchConsole::record_condition_answer(Text condition, std::string_view answer) {
  if (!given_.empty() && given_.back().subject == AnswerSubject{false, condition} &&
      given_.back().answer == answer)
    return use_last_given();
  record_answer(condition, answer);
}

void BatchConsole::use_last_given() {
  clear_pending();
  used_.push_back(static_cast<std::uint32_t>(given_.size() - 1));
}

std::vector<GivenAnswer> BatchConsole::answers_given() const {
  std::vector<GivenAnswer> given;
  given.reserve(given_.size());
  for (const Given& answer : given_) given.push_back({answer.subject, std::string(answer.answer)});
  return given;
}

std::vector<std::pair<std::string, std::string>> BatchConsole::answers_used() const {
  std::vector<std::pair<std::string, std::string>> used;
  used.reserve(used_.size());
  for (const std::uint32_t place : used_) {
    if (place & told_mark) {
      used.push_back(told_[place & ~told_mark]);
    } else {
      const Given& given = given_[place];
      used.emplace_back(console_subject(given.subject), given.answer);
    }
  }
  return used;
}

// The terminal is UTF-8 both ways: the dialogue goes out converted, and a
// typed character that code page 437 lacks comes in as "?", which no answer
// is, so the question is asked again instead of taking what is left.
std::optional<std::string> BatchConsole::read_line() {
  if (left_with_escape_) {
    left_with_escape_ = false;
    return std::nullopt;
  }
  dialogue_ << cp437_to_utf8(pending_text()) << std::flush;
  clear_pending();
  auto line = PlainConsole::read_line();
  if (line) line = decode_text_for_viewing(std::move(*line));
  if (typed_subject_) {
    given_.push_back(
        {*typed_subject_, typed_.emplace_back(line.value_or(std::string(1, escape_character)))});
    typed_subject_.reset();
  }
  return line;
}

UnaskedSubjects unasked_subjects(const AnswersFile& answers, const BatchConsole& console) {
  UnaskedSubjects unasked;
  const std::vector<bool> asked = console.file_subjects_asked();
  for (std::size_t index = 0; index < asked.size(); ++index) {
    const SubjectEntry& entry = answers.answers.begin()[index];
    if (!entry.second.empty() && !asked[index]) unasked.push_back(&entry);
  }
  // A file read in gives its subjects in line order already.
  if (!std::is_sorted(unasked.begin(), unasked.end(), warned_before))
    std::sort(unasked.begin(), unasked.end(), warned_before);
  return unasked;
}

namespace {

// The warnings of unasked[first, last), one a line, after text.
void append_warnings(std::string& text, const UnaskedSubjects& unasked, std::size_t first,
                     std::size_t last, std::string_view line_start) {
  // The subjects' texts and answers lie far apart in memory.
  constexpr std::size_t entries_ahead = 16, characters_ahead = 8;
  for (std::size_t index = first; index < last; ++index) {
    if (index + entries_ahead < last) {
      fetch_entry_ahead(unasked[index + entries_ahead]->first.text);
      fetch_ahead(unasked[index + entries_ahead]);
    }
    if (index + characters_ahead < last)
      fetch_characters_ahead(unasked[index + characters_ahead]->first.text);
    const SubjectEntry* entry = unasked[index];
    text += line_start;
    append_number(text, entry->second.front().line);
    text += ": no question asked about ";
    if (entry->first.variable) text += '$';
    append_cp437_as_utf8(text, entry->first.text);
    text += '\n';
  }
}

}  // namespace

// A large file's warnings are written part by part in order, while the
// next few parts are made, each on a thread of its own: the writing waits
// for the reader of the output, and the making need not wait with it.
void write_unasked_warnings(std::ostream& out, const UnaskedSubjects& unasked,
                            std::string_view prefix, std::string_view file_name) {
  std::string line_start(prefix);
  line_start += "warning: ";
  append_cp437_as_utf8(line_start, file_name);
  line_start += ", line ";
  write_in_parts_beside(out, unasked.size(), [&](std::size_t first, std::size_t last) {
    std::string text;
    append_warnings(text, unasked, first, last, line_start);
    return text;
  });
}

std::string unasked_warnings(const AnswersFile& answers, const BatchConsole& console,
                             std::string_view prefix, std::string_view file_name) {
  std::ostringstream text;
  write_unasked_warnings(text, unasked_subjects(answers, console), prefix, file_name);
  return std::move(text).str();
}

}  // namespace voq
