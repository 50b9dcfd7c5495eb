// The answers format of batch consultations: reading and writing lines.
#include "shell/answers_file.h"

#include "shell/tab_lines.h"

namespace voq {
namespace {

// After a backslash: the marks and the characters they stand for.
constexpr std::string_view escape_marks = "ntr\\#$";
constexpr std::string_view escaped_characters = "\n\t\r\\#$";

// A backslash before any other character stays a backslash, so a hand-written
// text with a lone backslash reads as it stands.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const std::size_t mark =
        index + 1 < text.size() ? escape_marks.find(text[index + 1]) : std::string_view::npos;
    if (text[index] != '\\' || mark == std::string_view::npos) {
      out += text[index];
      continue;
    }
    out += escaped_characters[mark];
    ++index;
  }
  return out;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (char character : text) {
    if (character == '\n')
      out += "\\n";
    else if (character == '\t')
      out += "\\t";
    else if (character == '\r')
      out += "\\r";
    else if (character == '\\')
      out += "\\\\";
    else
      out += character;
  }
  return out;
}

AnswerSubject subject_of(std::string_view text) {
  if (text.starts_with('$')) return {true, unescaped(text.substr(1))};
  return {false, unescaped(text)};
}

}  // namespace

std::string console_subject(const AnswerSubject& subject) {
  return (subject.variable ? "$" : "") + subject.text;
}

AnswerSubject subject_named(std::string_view console_subject) {
  if (console_subject.starts_with('$')) return {true, std::string(console_subject.substr(1))};
  return {false, std::string(console_subject)};
}

AnswersReading read_answers(std::string_view text, std::string_view file_name) {
  AnswersFile file;
  const std::vector<TabLine> lines = tab_lines(text);
  file.answers.reserve(lines.size());
  for (const TabLine& line : lines) {
    if (!line.has_tab)
      return {std::nullopt, line_error(file_name, line.number, "expected TEXT<TAB>ANSWER")};
    file.answers[subject_of(line.text)].push_back({unescaped(line.value), line.number});
  }
  return {std::move(file), {}};
}

std::string answer_line(const AnswerSubject& subject, std::string_view answer) {
  std::string text = escaped(subject.text);
  // Only a leading mark would be read as a comment or a variable.
  if (subject.variable)
    text.insert(0, "$");
  else if (text.starts_with('#') || text.starts_with('$'))
    text.insert(0, "\\");
  return text + '\t' + escaped(answer);
}

}  // namespace voq
