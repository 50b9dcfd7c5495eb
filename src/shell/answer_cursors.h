// How far the questions of one consultation have taken the answers of each
// subject of an answers file. The subjects are found by their texts' ids,
// with each subject's place, answers and count in the slot itself, so that
// a question mostly reads one slot, which the evaluation has asked to be
// fetched ahead, and nothing of the file's entries.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kb/fetch_ahead.h"
#include "shell/answers_file.h"

namespace voq {

class AnswerCursor {
 public:
  AnswerCursor() = default;
  AnswerCursor(const SubjectAnswers::value_type& entry, std::uint32_t place);

  // False in an empty slot.
  bool holds_subject() const { return answers_ != nullptr; }
  AnswerSubject subject() const { return {variable_, text_}; }
  std::uint32_t entry() const { return entry_; }
  bool was_asked() const { return asked_ != 0; }
  // Marks the subject asked and takes its next answer, whose characters stay
  // while the cursors and the answers do; empty when every answer has been
  // taken.
  std::optional<std::string_view> next_answer();
  const PreparedAnswer& last_answer() const { return (*answers_)[count_ - 1]; }

 private:
  std::string_view answer(std::uint32_t index) const;

  // The first answer held here when it is this short, so that the first
  // asking, mostly the only one, reads nothing beyond the slot.
  static constexpr std::size_t held_size = 6;

  const AnswerList* answers_ = nullptr;
  Text text_;
  std::uint32_t entry_ = 0;  // the subject's place among the file's subjects
  std::uint32_t count_ = 0;  // of its answers
  std::uint32_t asked_ = 0;  // 0 while never asked, else one more than the answers taken
  bool variable_ = false;
  std::uint8_t first_size_ = 0;  // above held_size when the first answer is not held
  std::array<char, held_size> first_{};
};

class AnswerCursors {
 public:
  // A cursor for every subject that has answers, made at the first look-up,
  // so that a consultation that asks nothing takes no room for them; the
  // answers must outlive the cursors and not change.
  explicit AnswerCursors(const SubjectAnswers& answers) : answers_(answers) {}

  // The file's subjects, asked about or not.
  std::size_t subjects() const { return answers_.size(); }
  // Makes the cursors now if they are not yet, instead of at the first
  // look-up.
  void prepare() const {
    if (slots_.empty()) make_slots();
  }
  // The subject's cursor; null when the file has no answer for it.
  AnswerCursor* find(const AnswerSubject& subject);
  const AnswerCursor* find(const AnswerSubject& subject) const;
  // Asks the processor to fetch where finding the subject begins; nothing
  // before the first look-up.
  void prefetch(const AnswerSubject& subject) const {
    if (!slots_.empty())
      fetch_ahead(&slots_[first_slot(AnswerSubjectHash()(subject), slots_.size())]);
  }
  // By the file's subjects in their order, whether a question asked about
  // each.
  std::vector<bool> asked() const;

 private:
  std::size_t slot_of(const AnswerSubject& subject) const;
  void make_slots() const;

  const SubjectAnswers& answers_;
  // Open addressing by linear probing on the id, a power of two of slots,
  // at most four fifths used, as a large file's slots are fresh memory that
  // costs more than a longer probe; a slot without answers is empty. Two slots
  // fill a cache line. None before the first look-up.
  mutable std::vector<AnswerCursor> slots_;
};

}  // namespace voq
