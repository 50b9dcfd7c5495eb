// The answers format of batch consultations: reading and writing lines.
#include "shell/answers_file.h"

#include "shell/tab_lines.h"

namespace voq {
namespace {

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] != '\\' || index + 1 == text.size()) {
      out += text[index];
      continue;
    }
    const char next = text[++index];
    if (next == 'n')
      out += '\n';
    else if (next == 't')
      out += '\t';
    else if (next == '\\')
      out += '\\';
    else
      out += std::string{'\\', next};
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
    else if (character == '\\')
      out += "\\\\";
    else
      out += character;
  }
  return out;
}

}  // namespace

AnswersReading read_answers(std::string_view text, std::string_view file_name) {
  AnswersFile file;
  const std::vector<TabLine> lines = tab_lines(text);
  file.answers.reserve(lines.size());
  for (const TabLine& line : lines) {
    if (!line.has_tab || line.text.empty())
      return {std::nullopt, line_error(file_name, line.number, "expected TEXT<TAB>ANSWER")};
    const auto [at, added] = file.answers.try_emplace(unescaped(line.text));
    if (!added)
      return {std::nullopt, line_error(file_name, line.number, "this text is answered twice")};
    at->second = PreparedAnswer{std::string(line.value), line.number};
  }
  return {std::move(file), {}};
}

std::string answer_line(std::string_view subject, std::string_view answer) {
  return escaped(subject) + '\t' + std::string(answer);
}

}  // namespace voq
