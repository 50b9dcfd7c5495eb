// The cursors of an answers file's subjects, by their texts' ids.
#include "shell/answer_cursors.h"

#include <utility>

namespace voq {

AnswerCursors::AnswerCursors(const SubjectAnswers& answers) : subjects_(answers.size()) {
  std::size_t size = 16;
  while (2 * size < 3 * subjects_) size *= 2;
  slots_.resize(size);
  for (auto entry = answers.begin(); entry != answers.end(); ++entry) {
    if (entry->second.empty()) continue;
    slots_[slot_of(entry->first)] = {
        entry->first, static_cast<std::uint32_t>(entry - answers.begin()),
        static_cast<std::uint32_t>(entry->second.size()), 0, entry->second.data()};
  }
}

// The slot that holds the subject, or the empty slot where it would go.
std::size_t AnswerCursors::slot_of(const AnswerSubject& subject) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = subject.text.id() & mask;; slot = (slot + 1) & mask) {
    const AnswerCursor& held = slots_[slot];
    if (!held.answers || held.subject == subject) return slot;
  }
}

const AnswerCursor* AnswerCursors::find(const AnswerSubject& subject) const {
  const AnswerCursor& cursor = slots_[slot_of(subject)];
  return cursor.answers ? &cursor : nullptr;
}

AnswerCursor* AnswerCursors::find(const AnswerSubject& subject) {
  return const_cast<AnswerCursor*>(std::as_const(*this).find(subject));
}

std::vector<bool> AnswerCursors::asked() const {
  std::vector<bool> asked(subjects_, false);
  for (const AnswerCursor& cursor : slots_)
    if (cursor.answers && cursor.asked != 0) asked[cursor.entry] = true;
  return asked;
}

}  // namespace voq
