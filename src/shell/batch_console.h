// The console of a batch consultation: answers come from an answers file, and
// only a question the file does not answer is put to the user, line by line on
// standard input with the system's own prompts.
#pragma once
#include <cstdint>
#include <deque>
#include <istream>
#include <ostream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dialogue/condition_question.h"
#include "screen/key_press.h"
#include "screen/plain_console.h"
#include "screen/terminal_io.h"
#include "shell/answer_cursors.h"
#include "shell/answers_file.h"

namespace voq {

// Thrown by prepared_answer when a question is asked again after it refused
// the last answer that the file gave it. It passes through the evaluation as
// every console read does (screen/console.h); the batch consultations that
// own the console turn it into their message.
struct RefusedAnswer {
  std::string subject;
  PreparedAnswer answer;
};

// One answer as it was given, accepted or not, from the file or typed.
struct GivenAnswer {
  AnswerSubject subject;
  std::string answer;
  bool operator==(const GivenAnswer&) const = default;
};

class BatchConsole : public PlainConsole, public ConditionAnswers {
 public:
  // The dialogue is written to the dialogue stream only when a question has
  // to be asked on the input; everything else is dropped. The answers must
  // outlive the console.
  BatchConsole(const AnswersFile& answers, std::istream& input, std::ostream& dialogue);

  void write_text(std::string_view text) override;
  void new_line() override;
  void write_condition(Text condition) override;
  std::optional<std::string> prepared_answer(std::string_view subject) override;
  void record_answer(std::string_view subject, std::string_view answer) override;
  std::optional<std::string> prepared_condition_answer(Text condition) override;
  void record_condition_answer(Text condition, std::string_view answer) override;
  void expect_condition(Text condition) override { cursors_.prefetch({false, condition}); }
  // Shows the dialogue so far, then reads the user's line.
  std::optional<std::string> read_line() override;
  bool pauses_for_why() const override { return false; }
  // A pause for a key never waits: there is no screen to read.
  int read_char() override { return keys::enter; }

  // The subjects of the answers file.
  std::size_t file_subjects() const { return cursors_.subjects(); }
  // Gets the answers ready to be looked up, which a first question would
  // do: for a large file, that is worth doing beside other work.
  void prepare_answers() const { cursors_.prepare(); }
  // The subject of the question asked last: the one left unanswered when the
  // input ends.
  std::string last_subject() const { return console_subject(last_asked_); }
  // Whether a question about the subject was asked, answered or not.
  bool was_asked(const AnswerSubject& subject) const;
  // The same for each of the file's subjects, in their order.
  std::vector<bool> file_subjects_asked() const { return cursors_.asked(); }
  // Every accepted answer, in the order asked.
  std::vector<std::pair<std::string, std::string>> answers_used() const;
  // Every answer given, refused ones and lines left with Esc included, in the
  // order given: read as an answers file, it gives the same consultation.
  std::vector<GivenAnswer> answers_given() const;

 private:
  std::optional<std::string> prepared(AnswerSubject asked);
  void use_last_given();
  void clear_pending();
  std::string pending_text() const;

  std::ostream& dialogue_;
  // What was written since the last question was answered or asked: the
  // characters, and the conditions written by their Texts, each with the
  // place among the characters where it stands.
  std::string pending_;
  std::vector<std::pair<std::size_t, Text>> pending_conditions_;
  AnswerSubject last_asked_;
  // A formula variable and a condition whose text is "$" and the variable's
  // name have the same subject; the variable's prompt tells them apart.
  bool asking_variable_ = false;
  std::optional<AnswerSubject> typed_subject_;  // a question put to the user
  bool left_with_escape_ = false;               // the file's answer was a line left with Esc
  AnswerCursors cursors_;
  std::unordered_set<AnswerSubject, AnswerSubjectHash> asked_outside_file_;
  // The answers given: a prepared one where its cursor holds it, a typed
  // one in typed_, which keeps each where it is.
  struct Given {
    AnswerSubject subject;
    std::string_view answer;
  };
  std::vector<Given> given_;
  std::deque<std::string> typed_;
  // An accepted answer is the one given last, and is then kept as its place
  // among those given; one the console is told of otherwise is kept whole,
  // its place in told_ marked with told_mark.
  static constexpr std::uint32_t told_mark = std::uint32_t{1} << 31;
  std::vector<std::uint32_t> used_;
  std::vector<std::pair<std::string, std::string>> told_;
};

// Answers that no question asked about are most likely for a text that differs
// from its condition's, so they are worth a word.
// A line for every subject of the answers (the console's own) that no
// question of the finished consultation asked about, in the order of the
// subjects' first lines:
// PREFIX "warning: " FILE ", line " N ": no question asked about " SUBJECT and
// a line feed. FILE is in code page 437 and every line comes out in UTF-8.
std::string unasked_warnings(const AnswersFile& answers, const BatchConsole& console,
                             std::string_view prefix, std::string_view file_name);

// The same in two steps, for answers too many to hold their warnings whole:
// the subjects no question asked about, in the order of their first lines,
// while the console is there; then their warnings, written in pieces. The
// answers are the console's own; the subjects point into them, and they must
// outlive the subjects.
using UnaskedSubjects = std::vector<const SubjectAnswers::value_type*>;
UnaskedSubjects unasked_subjects(const AnswersFile& answers, const BatchConsole& console);
void write_unasked_warnings(std::ostream& out, const UnaskedSubjects& unasked,
                            std::string_view prefix, std::string_view file_name);

}  // namespace voq
