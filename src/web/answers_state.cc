// Reading, writing and checking the answers state of the pages.
#include "web/answers_state.h"

#include <algorithm>

#include "shell/tab_lines.h"
#include "text/cp437.h"

namespace voq {
namespace {

// Converts the answers state between the UTF-8 text of the pages and parsed answers in code page
// 437, and checks those answers against a replayed consultation. read_state limits and parses the
// text, state_text writes answers back as lines, and state_fault names the first answer the replay
// could not use. Texts are compared and parsed in code page 437, while the fault messages leave as
// UTF-8.
std::string quoted(std::string_view cp437) {
  return "\"" + cp437_to_utf8(cp437) + "\"";
}

}  // namespace

// The euro sign is not in code page 437, so a text holding it comes back shorter and is rejected,
// while one with an e acute comes back equal and is accepted.
std::optional<std::string> cp437_text(std::string_view utf8_text) {
  std::string text = utf8_to_cp437(utf8_text);
  // Decoding drops what it cannot map, so a text that does not come back
  // whole held such a character.
  if (cp437_to_utf8(text) != utf8_text) return std::nullopt;
  return text;
}

StateReading read_state(std::string_view utf8_text) {
  // The limit counts UTF-8 bytes and is tested first, so an oversized text is never converted or
  // parsed.
  if (utf8_text.size() > longest_state)
    return {std::nullopt,
            "the answers are longer than " + std::to_string(longest_state) + " bytes"};
  const auto text = cp437_text(utf8_text);
  if (!text) return {std::nullopt, "the answers hold a character that is not valid here"};
  auto reading = read_answers(*text, "the answers");
  if (!reading.file) return {std::nullopt, cp437_to_utf8(reading.error)};
  // The pages keep one answer for each question they asked.
  for (const auto& [subject, answers] : reading.file->answers)
    if (answers.size() > 1)
      return {std::nullopt, cp437_to_utf8(line_error("the answers", answers[1].line,
                                                     "this text is answered twice"))};
  // This counts subjects, which equals the number of answers because the loop above let no subject
  // through with two.
  if (reading.file->answers.size() > most_answers)
    return {std::nullopt, "more than " + std::to_string(most_answers) + " answers"};
  return {std::move(reading.file), {}};
}

// Answers keep the order given and each line ends in a line feed; an empty list gives an empty
// text.
std::string state_text(const std::vector<std::pair<std::string, std::string>>& answers) {
  std::string text;
  for (const auto& [subject, answer] : answers)
    text += cp437_to_utf8(answer_line(subject_named(subject), answer)) + "\n";
  return text;
}

std::optional<std::string> state_fault(const Replay& replay, const AnswersFile& answers) {
  using Reason = ConsultationEnd::Reason;
  // A refusal that ended the replay is reported first, then a certainty out of range, and only
  // then answers left unused.
  if (replay.end.reason == Reason::refused)
    return "the answer " + quoted(replay.end.answer.answer) + " is refused by the question about " +
           quoted(replay.end.subject);
  if (!replay.beyond_range.empty()) {
    const auto& [subject, answer] = replay.beyond_range.front();
    return "the certainty " + quoted(answer) + " for " + quoted(subject) +
           " lies outside -1.0 to +1.0";
  }
  // Equal counts are taken to mean that every answer was used: 3 used of 3 held is no fault, 2 of
  // 3 starts the search below.
  if (replay.answers_used.size() == answers.answers.size()) return std::nullopt;
  // In the order of the subjects, so that the same state always names the same fault.
  std::vector<const SubjectAnswers::value_type*> by_subject;
  for (const auto& entry : answers.answers) by_subject.push_back(&entry);
  std::sort(by_subject.begin(), by_subject.end(),
            [](const auto* left, const auto* right) { return left->first < right->first; });
  for (const auto* entry : by_subject) {
    // The replay names subjects in their console form, so the stored subject is converted before
    // it is looked up.
    const std::string subject = console_subject(entry->first);
    const PreparedAnswer& answer = entry->second.front();
    if (!replay.subjects_asked.contains(subject))
      return "the answers hold one for a question that this consultation does not ask: " +
             quoted(subject);
    // A subject that was asked but is missing from the answers used had its answer turned down, so
    // it is reported as refused and not as never asked.
    bool used = false;
    for (const auto& given : replay.answers_used) used = used || given.first == subject;
    if (!used)
      return "the answer " + quoted(answer.answer) + " is refused by the question about " +
             quoted(subject);
  }
  return std::nullopt;
}

}  // namespace voq
