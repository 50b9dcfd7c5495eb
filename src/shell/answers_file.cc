// The answers format of batch consultations: reading and writing lines.
#include "shell/answers_file.h"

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

std::string line_error(std::string_view file_name, int line, std::string_view what) {
  return std::string(file_name) + ", line " + std::to_string(line) + ": " + std::string(what);
}

}  // namespace

AnswersReading read_answers(std::string_view text, std::string_view file_name) {
  AnswersFile file;
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    // An answer never holds a tab, so the last tab ends the text.
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos || tab == 0)
      return {std::nullopt, line_error(file_name, line_number, "expected TEXT<TAB>ANSWER")};
    std::string subject = unescaped(line.substr(0, tab));
    if (file.answers.contains(subject))
      return {std::nullopt, line_error(file_name, line_number, "this text is answered twice")};
    file.answers.emplace(std::move(subject),
                         PreparedAnswer{std::string(line.substr(tab + 1)), line_number});
  }
  return {std::move(file), {}};
}

std::string answer_line(std::string_view subject, std::string_view answer) {
  return escaped(subject) + '\t' + std::string(answer);
}

}  // namespace voq
