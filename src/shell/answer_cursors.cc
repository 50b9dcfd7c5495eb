// The cursors of an answers file's subjects, by their texts' ids.
#include "shell/answer_cursors.h"

#include <algorithm>
#include <utility>

namespace voq {

// Keeps a hash table of cursors over an answers file's subjects. The first look-up builds it,
// linear probing finds a subject's slot, and the cursor there hands out the answers in turn. A
// cursor remembers its subject's place, so asked() can report in file order.
static_assert(sizeof(AnswerCursor) == 32, "two slots a cache line");

AnswerCursor::AnswerCursor(const SubjectAnswers::value_type& entry, std::uint32_t place)
    : answers_(&entry.second),
      text_(entry.first.text),
      entry_(place),
      count_(static_cast<std::uint32_t>(entry.second.size())),
      variable_(entry.first.variable) {
  const std::string_view first = entry.second.front().answer;
  // Capped at 7, one above held_size, to mark an answer too long to hold: "yes" stores 3 and its
  // characters, a 20-character answer 7 and none.
  first_size_ = static_cast<std::uint8_t>(std::min(first.size(), held_size + 1));
  if (first.size() <= held_size) first.copy(first_.data(), first.size());
}

std::string_view AnswerCursor::answer(std::uint32_t index) const {
  if (index == 0 && first_size_ <= held_size) return {first_.data(), first_size_};
  return (*answers_)[index].answer;
}

std::optional<std::string_view> AnswerCursor::next_answer() {
  // With two answers asked_ goes 0, 1, 2, 3; at 3, asked_ - 1 equals count_, so nothing more is
  // given and asked_ stays.
  if (asked_ == 0) asked_ = 1;
  if (asked_ - 1 == count_) return std::nullopt;
  return answer(asked_++ - 1);
}

// The subjects fall all over the slots: where each one's probe begins is
// fetched some subjects ahead.
void AnswerCursors::make_slots() const {
  constexpr std::ptrdiff_t ahead = 8;
  // Twelve subjects fit 16 slots, as 64 is not below 60; thirteen need 32. The slots left empty
  // end the probe for an absent subject.
  std::size_t size = 16;
  while (4 * size < 5 * answers_.size()) size *= 2;
  slots_.resize(size);
  for (auto entry = answers_.begin(); entry != answers_.end(); ++entry) {
    if (answers_.end() - entry > ahead) prefetch((entry + ahead)->first);
    // A cursor needs at least one answer, since last_answer indexes count_ - 1.
    if (entry->second.empty()) continue;
    slots_[slot_of(entry->first)] =
        AnswerCursor(*entry, static_cast<std::uint32_t>(entry - answers_.begin()));
  }
}

// The slot that holds the subject, or the empty slot where it would go.
std::size_t AnswerCursors::slot_of(const AnswerSubject& subject) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = first_slot(AnswerSubjectHash()(subject), slots_.size());;
       slot = (slot + 1) & mask) {
    const AnswerCursor& held = slots_[slot];
    if (!held.holds_subject() || held.subject() == subject) return slot;
  }
}

const AnswerCursor* AnswerCursors::find(const AnswerSubject& subject) const {
  prepare();
  const AnswerCursor& cursor = slots_[slot_of(subject)];
  return cursor.holds_subject() ? &cursor : nullptr;
}

AnswerCursor* AnswerCursors::find(const AnswerSubject& subject) {
  return const_cast<AnswerCursor*>(std::as_const(*this).find(subject));
}

std::vector<bool> AnswerCursors::asked() const {
  // Stays all false when no look-up has built the slots.
  std::vector<bool> asked(answers_.size(), false);
  for (const AnswerCursor& cursor : slots_)
    if (cursor.holds_subject() && cursor.was_asked()) asked[cursor.entry()] = true;
  return asked;
}

}  // namespace voq
