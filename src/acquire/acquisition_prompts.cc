// The questions that open and close the sections of the Make Rules dialogue.
#include "acquire/acquisition_prompts.h"

#include "kb/vocabulary.h"

namespace voq {
namespace {

// One key press, not shown. An extended key arrives as 0 and its scan code;
// both are taken so the scan code cannot pass for the next key.
int read_key(Console& console) {
  const int key = console.read_char();
  if (key == 0) console.read_char();
  return key;
}

}  // namespace

bool section_question(Console& console, std::string_view heading, std::string_view question) {
  console.new_line();
  console.write_text(heading);
  console.new_line();
  console.new_line();
  console.write_text(question);
  console.write_text(" -- type y/n  ");
  return read_key(console) == 'y';
}

bool more_of_this_kind(Console& console) {
  console.new_line();
  console.write_text("     MORE DEFINITIONS OF THIS KIND? -- TYPE Y/N.  ");
  return read_key(console) == 'n';
}

std::optional<std::string_view> polarity_of_not_answer(std::string_view answer) {
  if (answer == "y") return negative;
  if (answer == "n") return positive;
  return std::nullopt;
}

}  // namespace voq
