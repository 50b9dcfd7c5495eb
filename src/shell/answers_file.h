// Answers given in advance for a batch consultation, one a line:
// TEXT<TAB>ANSWER. TEXT is a condition's text, or "$" and a formula
// variable's lower-case name. Blank lines and lines beginning with "#" are
// ignored. In TEXT and ANSWER a line feed is written \n, a carriage return
// \r, a tab \t and a backslash \\; a condition text that begins with "#" or
// "$" begins with \# or \$, and the empty condition text is the empty TEXT.
// A text may have several lines: each time its question is asked it takes
// the next one, so an answer that the question refused can be followed by
// the one given next. An answer holding the Esc character stands for a line
// left with Esc.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kb/fetch_ahead.h"
#include "kb/text.h"

namespace voq {

struct PreparedAnswer {
  Text answer;
  int line = 0;  // line of the file, from 1
};

// The answers of one subject in the order of their lines. A subject mostly
// has one, which is held here; only more than one take room of their own.
class AnswerList {
 public:
  AnswerList() = default;
  AnswerList(std::initializer_list<PreparedAnswer> answers) {
    for (const PreparedAnswer& answer : answers) push_back(answer);
  }
  AnswerList(const AnswerList& other) { *this = other; }
  AnswerList& operator=(const AnswerList& other) {
    if (this == &other) return *this;
    first_ = other.first_;
    size_ = other.size_;
    rest_ = other.rest_ ? std::make_unique<std::vector<PreparedAnswer>>(*other.rest_) : nullptr;
    return *this;
  }
  AnswerList(AnswerList&&) noexcept = default;
  AnswerList& operator=(AnswerList&&) noexcept = default;

  class const_iterator {
   public:
    using value_type = PreparedAnswer;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const AnswerList* list, std::size_t index) : list_(list), index_(index) {}
    const PreparedAnswer& operator*() const { return (*list_)[index_]; }
    const PreparedAnswer* operator->() const { return &(*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) { return {list_, index_++}; }
    bool operator==(const const_iterator&) const = default;

   private:
    const AnswerList* list_ = nullptr;
    std::size_t index_ = 0;
  };

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }
  const PreparedAnswer& front() const { return first_; }
  const PreparedAnswer& back() const { return (*this)[size_ - 1]; }
  const PreparedAnswer& operator[](std::size_t index) const {
    return index == 0 ? first_ : (*rest_)[index - 1];
  }
  void push_back(PreparedAnswer answer);

 private:
  PreparedAnswer first_;
  std::uint32_t size_ = 0;
  std::unique_ptr<std::vector<PreparedAnswer>> rest_;  // after the first
};

// What an answer answers: a condition's text, or a formula variable's name.
struct AnswerSubject {
  bool variable = false;
  Text text;
  // clang-tidy takes the 0 that a defaulted <=> compares with for a null pointer.
  auto operator<=>(const AnswerSubject&) const = default;  // NOLINT(modernize-use-nullptr)
};

// Fibonacci hashing: the subject's key times 2^64 over the golden ratio.
// The top bits of the product spread ids evenly over a table, dense ones
// with hardly a collision and strided ones too, as other texts are interned
// beside a file's subjects: a table of subjects begins a look-up there
// (first_slot).
struct AnswerSubjectHash {
  std::size_t operator()(const AnswerSubject& subject) const {
    const std::uint64_t key =
        std::uint64_t{subject.text.id()} << 1 | static_cast<std::uint64_t>(subject.variable);
    return static_cast<std::size_t>(key * 0x9e3779b97f4a7c15u);
  }
};

// Where a look-up of the hash begins in a table of that power of two of
// slots, two at least: the hash's top bits.
inline std::size_t first_slot(std::size_t hash, std::size_t slots) {
  return hash >> (std::numeric_limits<std::size_t>::digits - std::countr_zero(slots));
}

// The subject as the dialogues name it to the console, "$" and the name for
// a variable, and back. A condition text that begins with "$" comes back as
// a variable: only the batch console, which sees the prompt, tells the two
// apart.
std::string console_subject(const AnswerSubject& subject);
AnswerSubject subject_named(std::string_view console_subject);

// The answers of each subject, with the subjects in the order they were
// added, each looked up at the cost of one hash. It keeps the part of a map's
// interface that callers use; an entry stays where it is while no subject is
// added.
class SubjectAnswers {
 public:
  using value_type = std::pair<const AnswerSubject, AnswerList>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  // The subject's answers, added empty when the subject has none.
  AnswerList& operator[](AnswerSubject subject);
  // Adds the subject unless it is there already, as a map does.
  std::pair<iterator, bool> emplace(AnswerSubject subject, AnswerList answers);
  iterator find(const AnswerSubject& subject);
  const_iterator find(const AnswerSubject& subject) const;
  // The subject's answers; throws std::out_of_range when it has none.
  const AnswerList& at(const AnswerSubject& subject) const;
  void reserve(std::size_t subjects);
  // Asks for the memory that looking the subject up reads first, ahead of
  // the look-up: a large file's subjects fall all over the table.
  void fetch_slot_ahead(const AnswerSubject& subject) const {
    if (!slots_.empty())
      fetch_ahead(&slots_[first_slot(AnswerSubjectHash()(subject), slots_.size())]);
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  static constexpr std::uint32_t no_entry = UINT32_MAX;
  struct Slot {
    std::uint32_t entry = no_entry;
    std::uint32_t hash = 0;  // the low half of the subject's hash
  };
  // The slot that holds the subject's entry, or the empty slot where it goes.
  std::size_t slot_of(const AnswerSubject& subject, std::size_t hash) const;
  void grow_slots(std::size_t subjects);

  std::vector<value_type> entries_;
  // Open addressing by linear probing, a power of two of slots, never more
  // than half used. The hash in a slot spares looking at most other entries.
  std::vector<Slot> slots_;
};

struct AnswersFile {
  // The answers of each subject in the order of their lines; the subjects in
  // the order of their first lines.
  SubjectAnswers answers;
};

// Reads the answers. On a malformed line (no tab) delivers the message
// naming the line instead.
struct AnswersReading {
  std::optional<AnswersFile> file;
  std::string error;
};
AnswersReading read_answers(std::string_view text, std::string_view file_name);

// One line of the answers format, without its line end; it reads back as the
// same subject and answer.
std::string answer_line(const AnswerSubject& subject, std::string_view answer);

}  // namespace voq
