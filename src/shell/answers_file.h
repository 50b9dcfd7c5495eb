// Answers given in advance for a batch consultation, one a line:
// TEXT<TAB>ANSWER, where TEXT is a condition's text or "$" and a formula
// variable's lower-case name. Blank lines and lines beginning with "#" are
// ignored. In TEXT a line feed is written \n, a tab \t and a backslash \\.
#pragma once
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

// Hashes a text and a view of one alike, so that a lookup needs no copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>()(text);
  }
};

// The answers by the text they answer; a file of many answers is looked up
// once per question at the cost of one hash.
struct AnswersFile {
  std::unordered_map<std::string, PreparedAnswer, TextHash, std::equal_to<>> answers;
};

// Reads the answers. On a malformed line (no tab, an empty text, a text
// answered twice) delivers the message naming the line instead.
struct AnswersReading {
  std::optional<AnswersFile> file;
  std::string error;
};
AnswersReading read_answers(std::string_view text, std::string_view file_name);

// One line of the answers format, without its line end.
std::string answer_line(std::string_view subject, std::string_view answer);

}  // namespace voq
