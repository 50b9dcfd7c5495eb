// How far the questions of one consultation have taken the answers of each
// subject of an answers file. The subjects are found by their texts' ids,
// with each subject's place, answers and count in the slot itself: the
// questions of a consultation come in about the order in which the texts of
// the rule set were interned, so one question after another finds its slot
// next to the last one's instead of somewhere in the file's order.
#pragma once
#include <cstdint>
#include <vector>

#include "shell/answers_file.h"

namespace voq {

struct AnswerCursor {
  AnswerSubject subject;
  std::uint32_t entry = 0;  // the subject's place among the file's subjects
  std::uint32_t count = 0;  // of its answers
  // 0 while never asked, else one more than the answers taken.
  std::uint32_t asked = 0;
  const PreparedAnswer* answers = nullptr;
};

class AnswerCursors {
 public:
  // A cursor for every subject that has answers; the answers must outlive
  // the cursors and not change.
  explicit AnswerCursors(const SubjectAnswers& answers);

  // The subject's cursor; null when the file has no answer for it.
  AnswerCursor* find(const AnswerSubject& subject);
  const AnswerCursor* find(const AnswerSubject& subject) const;
  // By the file's subjects in their order, whether a question asked about
  // each.
  std::vector<bool> asked() const;

 private:
  std::size_t slot_of(const AnswerSubject& subject) const;

  std::size_t subjects_ = 0;
  // Open addressing by linear probing on the id, a power of two of slots,
  // at most two thirds used; a slot without answers is empty.
  std::vector<AnswerCursor> slots_;
};

}  // namespace voq
