// Answers given in advance for a batch consultation, one a line:
// TEXT<TAB>ANSWER. TEXT is a condition's text, or "$" and a formula
// variable's lower-case name. Blank lines and lines beginning with "#" are
// ignored. In TEXT and ANSWER a line feed is written \n, a carriage return
// \r, a tab \t and a backslash \\; a condition text that begins with "#" or
// "$" begins with \# or \$, and the empty condition text is the empty TEXT.
// A text may have several lines: each time its question is asked it takes
// the next one, so an answer that the question refused can be followed by
// the one given next. An answer holding the Esc character stands for a line
// left with Esc.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voq {

struct PreparedAnswer {
  std::string answer;
  int line = 0;  // line of the file, from 1
};

// What an answer answers: a condition's text, or a formula variable's name.
struct AnswerSubject {
  bool variable = false;
  std::string text;
  // clang-tidy takes the 0 that a defaulted <=> compares with for a null pointer.
  auto operator<=>(const AnswerSubject&) const = default;  // NOLINT(modernize-use-nullptr)
};

struct AnswerSubjectHash {
  std::size_t operator()(const AnswerSubject& subject) const {
    return std::hash<std::string_view>()(subject.text) ^ static_cast<std::size_t>(subject.variable);
  }
};

// The subject as the dialogues name it to the console, "$" and the name for
// a variable, and back. A condition text that begins with "$" comes back as
// a variable: only the batch console, which sees the prompt, tells the two
// apart.
std::string console_subject(const AnswerSubject& subject);
AnswerSubject subject_named(std::string_view console_subject);

struct AnswersFile {
  // The answers of each subject in the order of their lines. A file of many
  // answers is looked up once per question at the cost of one hash; the
  // subjects themselves are in no order.
  std::unordered_map<AnswerSubject, std::vector<PreparedAnswer>, AnswerSubjectHash> answers;
};

// Reads the answers. On a malformed line (no tab) delivers the message
// naming the line instead.
struct AnswersReading {
  std::optional<AnswersFile> file;
  std::string error;
};
AnswersReading read_answers(std::string_view text, std::string_view file_name);

// One line of the answers format, without its line end; it reads back as the
// same subject and answer.
std::string answer_line(const AnswerSubject& subject, std::string_view answer);

}  // namespace voq
