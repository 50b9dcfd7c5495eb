// The answers format of batch consultations: reading and writing lines.
#include "shell/answers_file.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <utility>

#include "shell/tab_lines.h"
#include "shell/work_beside.h"
#include "text/text_lines.h"

namespace voq {
namespace {

// After a backslash: the marks and the characters they stand for.
constexpr std::string_view escape_marks = "ntr\\#$";
constexpr std::string_view escaped_characters = "\n\t\r\\#$";

// A backslash before any other character stays a backslash, so a hand-written
// text with a lone backslash reads as it stands.
std::string unescaped(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const std::size_t mark =
        index + 1 < text.size() ? escape_marks.find(text[index + 1]) : std::string_view::npos;
    if (text[index] != '\\' || mark == std::string_view::npos) {
      out += text[index];
      continue;
    }
    out += escaped_characters[mark];
    ++index;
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
    else if (character == '\r')
      out += "\\r";
    else if (character == '\\')
      out += "\\\\";
    else
      out += character;
  }
  return out;
}

// The text with its escapes undone: the text itself where nothing is
// escaped, else a copy kept in storage.
std::string_view unescaped_in(std::string_view text, std::deque<std::string>& storage) {
  if (text.find('\\') == std::string_view::npos) return text;
  return storage.emplace_back(unescaped(text));
}

// The texts of the lines' subjects, escapes undone.
std::vector<std::string_view> subject_texts(const std::vector<TabLine>& lines,
                                            std::deque<std::string>& storage) {
  std::vector<std::string_view> texts;
  texts.reserve(lines.size());
  for (const TabLine& line : lines)
    texts.push_back(
        unescaped_in(line.text.starts_with('$') ? line.text.substr(1) : line.text, storage));
  return texts;
}

// The answers of the lines, escapes undone.
std::vector<std::string_view> answer_texts(const std::vector<TabLine>& lines,
                                           std::deque<std::string>& storage) {
  std::vector<std::string_view> texts;
  texts.reserve(lines.size());
  for (const TabLine& line : lines) texts.push_back(unescaped_in(line.value, storage));
  return texts;
}

// The texts interned in one batch: an answers file names every condition of
// a large rule set.
std::vector<Text> interned(const std::vector<std::string_view>& texts) {
  std::vector<Text> ids(texts.size());
  TextInterner intern;
  intern(texts, ids.data());
  return ids;
}

}  // namespace

void AnswerList::push_back(PreparedAnswer answer) {
  if (size_ == 0) {
    first_ = answer;
  } else {
    if (!rest_) rest_ = std::make_unique<std::vector<PreparedAnswer>>();
    rest_->push_back(answer);
  }
  ++size_;
}

std::size_t SubjectAnswers::slot_of(const AnswerSubject& subject, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const auto low = static_cast<std::uint32_t>(hash);
  for (std::size_t slot = first_slot(hash, slots_.size());; slot = (slot + 1) & mask) {
    const Slot& held = slots_[slot];
    if (held.entry == no_entry) return slot;
    if (held.hash == low && entries_[held.entry].first == subject) return slot;
  }
}

void SubjectAnswers::grow_slots(std::size_t subjects) {
  if (2 * subjects <= slots_.size()) return;
  std::size_t size = 16;
  while (size < 2 * subjects) size *= 2;
  slots_.assign(size, Slot{});
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    const std::size_t hash = AnswerSubjectHash()(entries_[index].first);
    slots_[slot_of(entries_[index].first, hash)] = {static_cast<std::uint32_t>(index),
                                                    static_cast<std::uint32_t>(hash)};
  }
}

void SubjectAnswers::reserve(std::size_t subjects) {
  entries_.reserve(subjects);
  grow_slots(subjects);
}

std::pair<SubjectAnswers::iterator, bool> SubjectAnswers::emplace(AnswerSubject subject,
                                                                  AnswerList answers) {
  grow_slots(entries_.size() + 1);
  const std::size_t hash = AnswerSubjectHash()(subject);
  Slot& slot = slots_[slot_of(subject, hash)];
  if (slot.entry != no_entry) return {entries_.begin() + slot.entry, false};
  slot = {static_cast<std::uint32_t>(entries_.size()), static_cast<std::uint32_t>(hash)};
  entries_.emplace_back(std::move(subject), std::move(answers));
  return {entries_.end() - 1, true};
}

AnswerList& SubjectAnswers::operator[](AnswerSubject subject) {
  return emplace(std::move(subject), {}).first->second;
}

SubjectAnswers::iterator SubjectAnswers::find(const AnswerSubject& subject) {
  return entries_.begin() + (std::as_const(*this).find(subject) - entries_.cbegin());
}

SubjectAnswers::const_iterator SubjectAnswers::find(const AnswerSubject& subject) const {
  if (entries_.empty()) return entries_.end();
  const std::uint32_t index = slots_[slot_of(subject, AnswerSubjectHash()(subject))].entry;
  return index == no_entry ? entries_.end() : entries_.begin() + index;
}

const AnswerList& SubjectAnswers::at(const AnswerSubject& subject) const {
  const auto found = find(subject);
  if (found == end()) throw std::out_of_range("no answers for the subject");
  return found->second;
}

std::string console_subject(const AnswerSubject& subject) {
  return (subject.variable ? "$" : "") + subject.text;
}

AnswerSubject subject_named(std::string_view console_subject) {
  if (console_subject.starts_with('$')) return {true, std::string(console_subject.substr(1))};
  return {false, std::string(console_subject)};
}

namespace {

// A piece of the file's lines, read and checked, with their texts interned.
struct ReadPiece {
  std::vector<TabLine> lines;  // numbered from the piece's first line
  int line_feeds = 0;
  bool malformed = false;  // the last line has no tab; nothing is interned
  std::vector<Text> subjects, values;
};

ReadPiece read_piece(std::string_view piece) {
  ReadPiece read;
  read.lines = tab_lines(piece);
  read.line_feeds = static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
  const auto untabbed = std::find_if(read.lines.begin(), read.lines.end(),
                                     [](const TabLine& line) { return !line.has_tab; });
  if (untabbed != read.lines.end()) {
    read.lines.erase(untabbed + 1, read.lines.end());
    read.malformed = true;
    return read;
  }
  std::deque<std::string> storage;
  read.subjects = interned(subject_texts(read.lines, storage));
  read.values = interned(answer_texts(read.lines, storage));
  return read;
}

// Adds the piece's answers in the order of its lines.
void add_answers(SubjectAnswers& answers, const ReadPiece& read, int lines_before) {
  const std::vector<TabLine>& lines = read.lines;
  constexpr std::size_t slots_ahead = 16;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (const std::size_t ahead = index + slots_ahead; ahead < lines.size())
      answers.fetch_slot_ahead({lines[ahead].text.starts_with('$'), read.subjects[ahead]});
    const TabLine& line = lines[index];
    answers[{line.text.starts_with('$'), read.subjects[index]}].push_back(
        {read.values[index], lines_before + line.number});
  }
}

}  // namespace

// A piece of whole lines at a time, so that what the reading takes beside
// the answers stays small however many lines the file has. The next few
// pieces are read and interned on threads of their own while one piece's
// answers are added.
AnswersReading read_answers(std::string_view text, std::string_view file_name) {
  constexpr std::size_t piece_bytes = std::size_t{1} << 18, pieces_ahead = 4;
  AnswersFile file;
  file.answers.reserve(std::count(text.begin(), text.end(), '\n') + 1);
  int lines_before = 0;
  std::optional<std::string> error;
  use_in_order_beside(
      pieces_ahead, [&] { return !text.empty(); },
      [&] { return [piece = take_whole_lines(text, piece_bytes)] { return read_piece(piece); }; },
      [&](const ReadPiece& read) {
        if (read.malformed) {
          error = line_error(file_name, lines_before + read.lines.back().number,
                             "expected TEXT<TAB>ANSWER");
          return false;
        }
        add_answers(file.answers, read, lines_before);
        lines_before += read.line_feeds;
        return true;
      });
  if (error) return {std::nullopt, *error};
  return {std::move(file), {}};
}

std::string answer_line(const AnswerSubject& subject, std::string_view answer) {
  std::string text = escaped(subject.text);
  // Only a leading mark would be read as a comment or a variable.
  if (subject.variable)
    text.insert(0, "$");
  else if (text.starts_with('#') || text.starts_with('$'))
    text.insert(0, "\\");
  return text + '\t' + escaped(answer);
}

}  // namespace voq
