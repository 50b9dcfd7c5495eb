// Writing and reading rule files, fact by fact in the layout of
// kb/rule_file_layout.h.
#include "kb/rule_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "files/files.h"
#include "kb/rule_file_layout.h"
#include "text/cp437.h"
#include "text/cp437_letters.h"
#include "text/number_text.h"
#include "text/text_encoding.h"
#include "text/text_file_reader.h"
#include "text/text_lines.h"

namespace voq {
namespace {

// The text of a rule file as it is made. Characters go straight into memory
// set aside for them, with one check for room per piece instead of one per
// character.
class TextBuffer {
 public:
  explicit TextBuffer(std::size_t capacity)
      : memory_(std::make_unique_for_overwrite<char[]>(capacity)),
        end_(memory_.get()),
        limit_(memory_.get() + capacity) {}

  // Where at least count more characters can be put; advance_to then says
  // how far they went.
  char* room(std::size_t count) {
    if (static_cast<std::size_t>(limit_ - end_) < count) grow(count);
    return end_;
  }
  void advance_to(char* end) { end_ = end; }

  void put(char character) {
    *room(1) = character;
    ++end_;
  }
  void put(std::string_view text) {
    advance_to(std::copy(text.begin(), text.end(), room(text.size())));
  }

  std::string_view text() const { return {memory_.get(), end_}; }

 private:
  void grow(std::size_t count) {
    const std::size_t size = end_ - memory_.get();
    const std::size_t capacity =
        std::max(2 * static_cast<std::size_t>(limit_ - memory_.get()), size + count);
    auto memory = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy(memory_.get(), end_, memory.get());
    memory_ = std::move(memory);
    end_ = memory_.get() + size;
    limit_ = memory_.get() + capacity;
  }

  std::unique_ptr<char[]> memory_;
  char* end_;
  char* limit_;
};

bool needs_escape(char character) {
  return character == '\n' || character == '"' || character == '\\';
}

// The three escapes inside quotes: line feed, double quote and backslash.
void put_quoted(TextBuffer& out, std::string_view text) {
  std::size_t escapes = 0;
  for (char character : text)  // counted without a branch per character
    escapes += (character == '\n') + (character == '"') + (character == '\\');
  char* at = out.room(text.size() + escapes + 2);
  *at++ = '"';
  if (escapes == 0) {
    at = std::copy(text.begin(), text.end(), at);
  } else {
    for (const char character : text) {
      if (needs_escape(character)) *at++ = '\\';
      *at++ = character == '\n' ? 'n' : character;
    }
  }
  *at++ = '"';
  out.advance_to(at);
}

// The largest real at the eleven digits of a rule file.
constexpr std::string_view largest_real_text = "1.7976931348E+308";

// number_text of the real, except where that would not read back as a real:
// the few reals next to the largest one round up beyond it, and a table holds
// no infinity or NaN, which every way in refuses. Those are written as the
// largest real of their sign and as zero, so that a saved file always loads.
std::string stored_real_text(double value) {
  if (std::isnan(value)) return "0";
  std::string text = number_text(value);
  if (std::isfinite(value) && !text.ends_with("E+308")) return text;
  double read_back = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read_back);
  if (error == std::errc() && std::isfinite(read_back)) return text;
  return (value < 0 ? "-" : "") + std::string(largest_real_text);
}

// Texts of reals for the file, remembered by value. The certainties of a rule set
// are a few values written many times over, and each number_text formats.
class RealTexts {
 public:
  const std::string& operator()(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Fibonacci hashing: the top bits of the product pick the entry.
    Entry& entry = entries_[(bits * 0x9e3779b97f4a7c15u) >> (64 - entry_bits)];
    if (!entry.used || entry.bits != bits) entry = {bits, stored_real_text(value), true};
    return entry.text;
  }

 private:
  static constexpr int entry_bits = 6;
  struct Entry {
    std::uint64_t bits = 0;
    std::string text;
    bool used = false;
  };
  std::array<Entry, 1 << entry_bits> entries_;
};

// term -> name [ "(" field { "," field } ")" ]
class FactWriter {
 public:
  explicit FactWriter(TextBuffer& out) : out_(out) {}

  void operator()(std::string_view text) { put_quoted(out_, text); }
  void operator()(double value) { out_.put(real_texts_(value)); }
  void operator()(const VoqRecord& rule) {
    out_.put(voq_name);
    fields(rule);
  }
  template <class Fact>
  void fields(const Fact& fact) {
    char separator = '(';
    each_field(fact, [this, &separator](const auto& field) {
      out_.put(separator);
      separator = ',';
      (*this)(field);
    });
    if (separator == ',') out_.put(')');
  }

 private:
  TextBuffer& out_;
  RealTexts real_texts_;
};

// The length of a fact's term when none of its texts needs an escape, or a
// little more: every real is counted at the length of its longest form.
struct TermLength {
  std::size_t length = 0;

  void operator()(std::string_view text) { length += text.size() + 3; }  // quotes, comma
  void operator()(double) { length += longest_real; }
  void operator()(const VoqRecord& rule) {
    length += voq_name.size() + 2;  // the parentheses
    each_field(rule, *this);
  }

  // "-0.00000000012345678901" and a comma.
  static constexpr std::size_t longest_real = 24;
};

// The size of the saved text when no text needs an escape, or a little more:
// the text is made in memory of this size instead of growing by copies.
std::size_t saved_size(const KnowledgeBase& kb) {
  std::size_t size = 0;
  each_table(kb, [&size](std::string_view name, const auto& table) {
    for (const auto& fact : table.each()) {
      TermLength term;
      each_field(fact, term);
      size += name.size() + 2 + term.length;  // a parenthesis and the line feed
    }
  });
  return size;
}

// Whether the text starts as a number does: a digit or a point, after a
// minus or not.
bool starts_as_number(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && (is_digit(text[0]) || text[0] == '.');
}

bool is_name_end(char character) {
  return character == '(' || character == ',' || character == ')' || character == ']';
}

// What stopped the reading of a line. Only the kind and the place are kept
// while reading; the text for a reader is made once, for the failing line.
enum class Flaw {
  none,
  unknown_table,
  no_text,
  no_closing_quote,
  no_number,
  beyond_range,
  no_rule,
  no_separator,
};

// Characters that a batch's texts stand in when the line does not hold them as
// they are (a text with escapes, a line with carriage returns inside). Each
// stays in place until the batch is done; the room is used again after.
class KeptCharacters {
 public:
  std::string_view keep(std::string_view characters) {
    if (used_ == kept_.size()) kept_.emplace_back();
    return kept_[used_++].assign(characters);
  }
  void clear() { used_ = 0; }

 private:
  std::deque<std::string> kept_;  // a deque, so that adding never moves a text
  std::size_t used_ = 0;
};

// The texts of a batch of facts, to be interned together. Until then a fact's
// Text holds the index of its characters here. A nested rule record waits
// here too: it is interned after its fields, as their ids make its bytes.
class PendingTexts {
 public:
  Text add(std::string_view characters) {
    texts_.push_back(characters);
    return Text::with_id(static_cast<Text::Id>(texts_.size() - 1));
  }
  void add(const VoqRecord& record) { records_.push_back({texts_.size(), record}); }
  std::size_t record_count() const { return records_.size(); }
  std::string_view keep(std::string_view characters) { return kept_.keep(characters); }

  struct Interned {
    std::span<const Text> texts;              // the Text of each index
    std::span<const InternedRecord> records;  // in the order they were added
  };
  // Interns everything in the order it was added.
  Interned intern(TextInterner& intern);

  void clear() {
    texts_.clear();
    records_.clear();
    kept_.clear();
  }

 private:
  struct PendingRecord {
    std::size_t texts_before;  // its own among them
    VoqRecord record;
  };

  std::vector<std::string_view> texts_;
  std::vector<PendingRecord> records_;
  std::vector<Text> ids_;
  std::vector<InternedRecord> interned_records_;
  KeptCharacters kept_;
};

// Puts in place of the index each text of a fact holds its interned Text, and
// in place of each nested record the interned one, from the first of the
// fact's own on.
struct InternedTexts {
  const PendingTexts::Interned& interned;
  std::size_t next_record;
  void operator()(Text& text) const { text = interned.texts[text.id()]; }
  void operator()(double) const {}
  void operator()(std::string&) const {}
  void operator()(VoqRecord& rule) { each_field(rule, *this); }
  void operator()(InternedRecord& rule) { rule = interned.records[next_record++]; }
};

PendingTexts::Interned PendingTexts::intern(TextInterner& intern) {
  ids_.resize(texts_.size());
  interned_records_.clear();
  const std::span<const std::string_view> texts = texts_;
  std::size_t from = 0;
  for (PendingRecord& pending : records_) {
    intern(texts.subspan(from, pending.texts_before - from), ids_.data() + from);
    from = pending.texts_before;
    InternedTexts fields{{ids_, {}}, 0};
    fields(pending.record);
    interned_records_.emplace_back(pending.record, intern);
  }
  intern(texts.subspan(from), ids_.data() + from);
  return {ids_, interned_records_};
}

// Reads lines as facts, one at a time. Each read takes what it recognises off
// the front of the rest of the line and never looks past the line's end. The
// texts go to the pending texts, which the line's characters must outlive.
class FactReader {
 public:
  // The texts of the line go to the texts given.
  void start(std::string_view line, PendingTexts& texts) {
    texts_ = &texts;
    rest_ = line;
    flaw_ = Flaw::none;
    field_ = {};
    separator_ = 0;
  }

  // Every character up to the first "(", ",", ")", "]" or the end of the line.
  std::string_view table_name() {
    std::size_t length = 0;
    while (length < rest_.size() && !is_name_end(rest_[length])) ++length;
    const std::string_view name = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return name;
  }

  // text -> '"' { character | "\n" | "\\" | '\"' } '"'; any other backslash
  // stands for itself.
  bool operator()(Text& text) {
    std::string_view characters;
    if (!read_text(characters)) return false;
    text =
        texts_->add(characters.data() == scratch_.data() ? texts_->keep(characters) : characters);
    return true;
  }
  bool operator()(std::string& text) {
    std::string_view characters;
    if (!read_text(characters)) return false;
    text = characters;
    return true;
  }

  // number -> ["-"] digits-with-at-most-one-point [("E"|"e") ["+"|"-"] digits]
  // after blanks; the longest prefix that is one. from_chars reads exactly
  // that, save for the words "inf" and "nan", which no number starts as.
  bool operator()(double& value) {
    rest_.remove_prefix(std::min(rest_.find_first_not_of(' '), rest_.size()));
    if (!starts_as_number(rest_)) return flawed(Flaw::no_number);
    const char* start = rest_.data();
    const auto [end, error] = std::from_chars(start, start + rest_.size(), value);
    if (error == std::errc::invalid_argument) return flawed(Flaw::no_number);  // no digit
    // Out of range: a number too small for a real reads as the value a user's
    // typing of it gives (zero or nearly); one too large is no real at all, as
    // no table may hold an infinity.
    if (error == std::errc::result_out_of_range) {
      value = std::strtod(std::string(start, end).c_str(), nullptr);
      if (!std::isfinite(value)) return flawed(Flaw::beyond_range);
    }
    rest_.remove_prefix(end - start);
    return true;
  }

  // The record waits with the texts; the fact keeps the empty record until
  // then.
  bool operator()(InternedRecord&) {
    VoqRecord record;
    if (!(*this)(record)) return false;
    texts_->add(record);
    return true;
  }

  // How many nested records the batch holds so far.
  std::size_t record_count() const { return texts_->record_count(); }

  bool operator()(VoqRecord& rule) {
    if (!take(voq_name)) return flawed(Flaw::no_rule);
    nested_ = true;
    const bool read = fields(rule);
    nested_ = false;
    return read;
  }

  // fields -> [ "(" field { "," field } ")" ]; whatever follows is ignored.
  template <class Fact>
  bool fields(Fact& fact) {
    const auto names = field_names<std::remove_const_t<Fact>>();
    std::size_t index = 0;
    bool well_formed = true;
    char separator = '(';
    each_field(fact, [&](auto& field) {
      well_formed =
          well_formed && separated(separator, names, index) && read_field(field, names[index]);
      separator = ',';
      ++index;
    });
    return separator == '(' || (well_formed && separated(')', names, index));
  }

  // What is wrong with the line last read, when reading it failed.
  std::string flaw_text() const {
    const std::string field = "the " + std::string(field_);
    switch (flaw_) {
      case Flaw::none:
      case Flaw::unknown_table:
        return "expected one of the table names at the start of the line";
      case Flaw::no_text:
        return field + ": expected a text in double quotes";
      case Flaw::no_closing_quote:
        return field + ": the closing double quote is missing";
      case Flaw::no_number:
        return field + ": expected a real number";
      case Flaw::beyond_range:
        return field + ": the number is beyond the range of a real";
      case Flaw::no_rule:
        return field + ": expected voq(";
      case Flaw::no_separator:
        break;
    }
    if (field_.empty()) return std::string("expected \"") + separator_ + "\" after the table name";
    return std::string("expected \"") + separator_ + "\" after " + field;
  }

  void mark_unknown_table() { flaw_ = Flaw::unknown_table; }

 private:
  template <std::size_t count>
  bool separated(char separator, const std::array<std::string_view, count>& names,
                 std::size_t index) {
    if (take(separator)) return true;
    flaw_ = Flaw::no_separator;
    separator_ = separator;
    field_ = index == 0 || index > count ? std::string_view() : names[index - 1];
    if (nested_ && index == 0) {
      flaw_ = Flaw::no_rule;
      field_ = "rule";
    }
    return false;
  }

  template <class Field>
  bool read_field(Field& field, std::string_view name) {
    if ((*this)(field)) return true;
    // A flaw inside the nested rule names the rule's own field.
    if (field_.empty()) field_ = name;
    return false;
  }

  // The characters of a text, escapes undone, in the line or in scratch_.
  bool read_text(std::string_view& text) {
    if (!take('"')) return flawed(Flaw::no_text);
    const std::size_t plain = plain_length();
    if (plain < rest_.size() && rest_[plain] == '"') {
      text = rest_.substr(0, plain);
      rest_.remove_prefix(plain + 1);
      return true;
    }
    if (!unescape()) return flawed(Flaw::no_closing_quote);
    text = scratch_;
    return true;
  }

  bool flawed(Flaw flaw) {
    flaw_ = flaw;
    return false;
  }

  bool take(char expected) {
    if (!rest_.starts_with(expected)) return false;
    rest_.remove_prefix(1);
    return true;
  }
  bool take(std::string_view expected) {
    if (!rest_.starts_with(expected)) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }

  // The length of the front of the rest that holds no quote and no backslash.
  // Eight bytes at a time while none is either.
  std::size_t plain_length() const {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    // Whether the word holds a zero byte.
    constexpr auto any_zero = [](std::uint64_t word) { return (word - ones) & ~word & ones << 7; };
    std::size_t length = 0;
    for (std::uint64_t word; length + 8 <= rest_.size(); length += 8) {
      std::memcpy(&word, rest_.data() + length, 8);
      if (any_zero(word ^ ones * '"') | any_zero(word ^ ones * '\\')) break;
    }
    while (length < rest_.size() && rest_[length] != '"' && rest_[length] != '\\') ++length;
    return length;
  }

  // Copies the rest of a quoted text into scratch_ with its escapes undone,
  // up to and without the closing quote; false when the line ends first.
  bool unescape() {
    scratch_.clear();
    for (;;) {
      const std::size_t stop = plain_length();
      if (stop == rest_.size()) return false;  // no closing quote on the line
      scratch_.append(rest_.substr(0, stop));
      const char found = rest_[stop];
      rest_.remove_prefix(stop + 1);
      if (found == '"') return true;
      if (take('n'))
        scratch_ += '\n';
      else if (take('\\'))
        scratch_ += '\\';
      else if (take('"'))
        scratch_ += '"';
      else
        scratch_ += '\\';
    }
  }

  PendingTexts* texts_ = nullptr;
  std::string_view rest_;
  std::string scratch_;
  Flaw flaw_ = Flaw::none;
  std::string_view field_;  // the field being read or just read when the flaw was found
  char separator_ = 0;      // the separator that was expected
  bool nested_ = false;
};

std::string_view without_carriage_returns(std::string_view line, std::string& scratch) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find('\r') == std::string_view::npos) return line;
  scratch.assign(line);
  std::erase(scratch, '\r');
  return scratch;
}

// The lines of a text. A line is delivered without its line feed; a last
// line without one is delivered too.
class LineSource {
 public:
  explicit LineSource(std::string_view text) : rest_(text) {}

  bool next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t feed = std::min(rest_.find('\n'), rest_.size());
    line = rest_.substr(0, feed);
    rest_.remove_prefix(std::min(feed + 1, rest_.size()));
    return true;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// One table's facts of a batch, read and waiting for their texts.
class PendingTable {
 public:
  virtual ~PendingTable() = default;
  // Reads the fields of a fact of the table and keeps the fact; false when
  // they are not well formed.
  virtual bool read(FactReader& reader) = 0;
  // Gives each fact kept its interned texts.
  virtual void resolve(const PendingTexts::Interned& interned) = 0;
  // Adds the facts kept at the end of the table in their order, and keeps
  // none.
  virtual void add_all() = 0;
  // Keeps none of the facts.
  virtual void discard() = 0;
};

template <class Fact>
class PendingFacts final : public PendingTable {
 public:
  explicit PendingFacts(FactTable<Fact>& table) : table_(table) {}

  bool read(FactReader& reader) override {
    Pending pending{{}, reader.record_count()};
    if (!reader.fields(pending.fact)) return false;
    facts_.push_back(std::move(pending));
    return true;
  }
  void resolve(const PendingTexts::Interned& interned) override {
    for (Pending& pending : facts_)
      each_field(pending.fact, InternedTexts{interned, pending.first_record});
  }
  void add_all() override {
    for (Pending& pending : facts_) table_.add_end(std::move(pending.fact));
    facts_.clear();
  }
  void discard() override { facts_.clear(); }

 private:
  struct Pending {
    Fact fact;
    std::size_t first_record;  // among the batch's nested records
  };

  FactTable<Fact>& table_;
  std::vector<Pending> facts_;
};

// The facts of a run of whole lines: read, with their texts interned, on
// whatever thread reads the batch, and then added to their tables on the
// loader's, in the order of the lines.
class Batch {
 public:
  explicit Batch(KnowledgeBase& kb) {
    each_table(kb, [this](std::string_view name, auto& table) {
      using Fact = typename std::remove_reference_t<decltype(table)>::value_type;
      tables_.push_back({name, std::make_unique<PendingFacts<Fact>>(table)});
    });
  }

  // Reads the lines up to the first that is not a well-formed fact, and
  // interns the texts of the facts read. What it throws is kept for add_all.
  // The text must stay until add_all.
  void read(std::string_view text) noexcept {
    lines_ = 0;
    stopping_line_.reset();
    error_ = nullptr;
    try {
      LineSource lines(text);
      for (std::string_view line; lines.next(line); ++lines_) {
        if (read_line(line)) continue;
        stopping_line_ = line;
        after_stop_ = lines.rest();
        break;
      }
      TextInterner intern;
      const PendingTexts::Interned interned = texts_.intern(intern);
      for (const auto& pending : tables_) pending.table->resolve(interned);
    } catch (...) {
      error_ = std::current_exception();
    }
  }

  // Adds the facts read to their tables, or rethrows what reading threw;
  // the batch keeps nothing after.
  void add_all() {
    if (error_) {
      discard();
      std::rethrow_exception(std::exchange(error_, nullptr));
    }
    texts_.clear();
    for (const auto& pending : tables_) pending.table->add_all();
  }
  // Lets the facts read go without adding them.
  void discard() {
    texts_.clear();
    for (const auto& pending : tables_) pending.table->discard();
  }

  // The lines read as well-formed facts, from the first.
  std::size_t lines() const { return lines_; }
  // The line that is not a well-formed fact, if one stopped the reading,
  // and the text after it.
  const std::optional<std::string_view>& stopping_line() const { return stopping_line_; }
  std::string_view after_stop() const { return after_stop_; }
  // What is wrong with the stopping line.
  std::string flaw_text() const { return reader_.flaw_text(); }

 private:
  bool read_line(std::string_view line) {
    line = without_carriage_returns(line, scratch_);
    if (line.data() == scratch_.data()) line = texts_.keep(line);
    reader_.start(line, texts_);
    PendingTable* table = table_named(reader_.table_name());
    if (table) return table->read(reader_);
    reader_.mark_unknown_table();
    return false;
  }

  PendingTable* table_named(std::string_view table_name) const {
    for (const auto& [name, table] : tables_)
      if (name == table_name) return table.get();
    return nullptr;
  }

  struct Table {
    std::string_view name;
    std::unique_ptr<PendingTable> table;
  };
  std::vector<Table> tables_;
  PendingTexts texts_;
  FactReader reader_;
  std::string scratch_;
  std::size_t lines_ = 0;
  std::optional<std::string_view> stopping_line_;
  std::string_view after_stop_;
  std::exception_ptr error_;
};

// Reads batches on threads of their own, each batch whole on one of them, in
// the order they are given as far as the threads allow.
class BatchReaders {
 public:
  // As many threads as the processors allow, up to the most that reading
  // gains from; with none, each batch is read when it is given.
  BatchReaders() {
    const unsigned processors = std::thread::hardware_concurrency();
    const unsigned count = std::clamp(processors, 2u, most_threads + 1) - 1;
    try {
      while (threads_.size() < count) threads_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
      // Fewer threads read; with none, the batches are read as they come.
    }
  }
  // Batches given and not yet started are not read.
  ~BatchReaders() {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
    }
    given_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  BatchReaders(const BatchReaders&) = delete;
  BatchReaders& operator=(const BatchReaders&) = delete;

  // The batch and the text stay untouched until the batch is read.
  void read(Batch& batch, std::string_view text) {
    if (threads_.empty()) return batch.read(text);
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back({&batch, text});
      unread_.push_back(&batch);
    }
    given_.notify_one();
  }

  // Waits until the batch given is read.
  void wait_for(const Batch& batch) {
    std::unique_lock lock(mutex_);
    awaited_ = &batch;
    read_.wait(lock,
               [&] { return std::find(unread_.begin(), unread_.end(), &batch) == unread_.end(); });
    awaited_ = nullptr;
  }

 private:
  static constexpr unsigned most_threads = 8;

  struct Given {
    Batch* batch;
    std::string_view text;
  };

  void run() {
    for (Given given; next(given);) {
      given.batch->read(given.text);
      bool wake;
      {
        const std::lock_guard lock(mutex_);
        std::erase(unread_, given.batch);
        wake = awaited_ == given.batch;
      }
      if (wake) read_.notify_one();
    }
  }

  // The next batch given, false once closed.
  bool next(Given& given) {
    std::unique_lock lock(mutex_);
    given_.wait(lock, [this] { return closed_ || !queue_.empty(); });
    if (closed_) return false;
    given = queue_.front();
    queue_.pop_front();
    return true;
  }

  // Everything below up to the threads is under the mutex.
  std::mutex mutex_;
  std::condition_variable given_, read_;
  std::deque<Given> queue_;
  std::vector<const Batch*> unread_;  // given and not yet read
  bool closed_ = false;
  const Batch* awaited_ = nullptr;    // by the loader
  std::vector<std::thread> threads_;  // last, so that they start with everything above made
};

// Where a load stopped: the line that is not a well-formed fact, its number,
// the text after it that was taken from the file, and what is wrong with it.
struct LoadStop {
  std::size_t number = 0;
  std::string_view line;
  std::vector<std::string_view> later;  // in the order of the file
  std::string flaw;
};

// Loads pieces of whole lines into the tables, cut into batches that are
// read side by side and added in the order of the lines. Each piece is
// copied, so that the next can be taken from the file while its batches are
// read; there are two copies, so a piece's batches need only be read by the
// time the piece after next comes.
class FactLoader {
 public:
  explicit FactLoader(KnowledgeBase& kb) {
    for (std::size_t count = 0; count < batch_count; ++count) {
      batches_.push_back(std::make_unique<Batch>(kb));
      free_.push_back(batches_.back().get());
    }
  }

  // Hands the piece's lines out in batches, adding the facts of earlier
  // batches meanwhile, up to the first line that is not a well-formed fact.
  // False once there was one: stop() then says which. The piece may go
  // once this returns.
  bool load(std::string_view piece) {
    Copy& copy = copies_[pieces_ % 2];
    while (!stop_ && !in_flight_.empty() && in_flight_.front().copy == &copy)
      complete_oldest(piece);
    if (stop_) return false;
    copy.text.assign(piece);
    copy.number = pieces_++;
    for (std::string_view rest = copy.text; !rest.empty();) {
      if (free_.empty()) complete_oldest();
      if (stop_) break;
      Batch& batch = *free_.back();
      free_.pop_back();
      in_flight_.push_back({&batch, &copy});
      readers_.read(batch, take_whole_lines(rest, batch_bytes));
    }
    return !stop_;
  }

  // Adds the facts of every batch still in flight; false when a line that
  // is not a well-formed fact stopped the load.
  bool finish() {
    while (!in_flight_.empty()) complete_oldest();
    return !stop_;
  }

  // The lines added, from the first.
  std::size_t lines() const { return lines_; }
  const std::optional<LoadStop>& stop() const { return stop_; }

 private:
  // Few enough lines that the reading threads share them out evenly, enough
  // that each takes its batch far less often than it reads a line.
  static constexpr std::size_t batch_bytes = std::size_t{1} << 16;
  static constexpr std::size_t batch_count = 16;

  struct Copy {
    std::string text;
    std::size_t number = 0;  // of the piece, from the first
  };
  struct InFlight {
    Batch* batch;
    const Copy* copy;  // that its lines are in
  };

  // Adds the facts of the oldest batch in flight, once it is read, unless
  // the load has stopped before it. A stop names the piece being given, if
  // it is not copied yet, among the text after the stopping line.
  void complete_oldest(std::string_view uncopied = {}) {
    const InFlight oldest = in_flight_.front();
    in_flight_.pop_front();
    free_.push_back(oldest.batch);
    readers_.wait_for(*oldest.batch);
    if (stop_) return oldest.batch->discard();
    oldest.batch->add_all();
    lines_ += oldest.batch->lines();
    if (oldest.batch->stopping_line()) stop_at(*oldest.batch, *oldest.copy, uncopied);
  }

  // What follows the stopping line: the rest of its piece, the piece after
  // it if that was copied, and the piece being given if not yet copied.
  void stop_at(const Batch& batch, const Copy& copy, std::string_view uncopied) {
    const std::string_view after = batch.after_stop();
    const char* const end = copy.text.data() + copy.text.size();
    stop_ = {lines_ + 1,
             *batch.stopping_line(),
             {{after.data(), static_cast<std::size_t>(end - after.data())}},
             batch.flaw_text()};
    const Copy& other = &copy == &copies_[0] ? copies_[1] : copies_[0];
    if (other.number > copy.number) stop_->later.push_back(other.text);
    if (!uncopied.empty()) stop_->later.push_back(uncopied);
  }

  std::vector<std::unique_ptr<Batch>> batches_;
  std::vector<Batch*> free_;
  std::deque<InFlight> in_flight_;  // oldest first
  std::array<Copy, 2> copies_;
  std::size_t pieces_ = 0;
  std::size_t lines_ = 0;
  std::optional<LoadStop> stop_;
  BatchReaders readers_;  // last, so that its threads end before the batches go
};

// Blanks and line ends alone.
bool holds_only_blanks(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Whether the stopping line and every line after it hold only blanks, so that
// nothing was lost by the stop. A line that holds a character code page 437
// lacks, or a rest that cannot be read, is more than blanks.
bool nothing_lost(const LoadStop& stop, TextFileReader& file) {
  if (!holds_only_blanks(stop.line)) return false;
  for (const std::string_view later : stop.later)
    if (!holds_only_blanks(later)) return false;
  for (std::string_view piece; file.next(piece);)
    if (!holds_only_blanks(piece)) return false;
  return file.end() == TextFileReader::End::file_end;
}

// How a load ends that read every line it was given: the line after them, if
// the text stopped before the end of the file.
LoadResult end_of_text(const TextFileReader& file, std::size_t lines) {
  switch (file.end()) {
    case TextFileReader::End::file_end:
      break;
    case TextFileReader::End::missing_character:
      return {LoadEnd::stopped, lines + 1, file.missing_character(),
              code_point_name(file.missing_character()) + ": a character that code page 437 lacks"};
    case TextFileReader::End::read_error:
      return {LoadEnd::stopped, lines + 1, 0, "the file cannot be read from this line on"};
  }
  return {lines > 0 ? LoadEnd::loaded : LoadEnd::nothing_lost, 0, 0, {}};
}

}  // namespace

bool save_tables(const KnowledgeBase& kb, Console& console, const std::string& file_name) {
  TextBuffer text(saved_size(kb));
  FactWriter writer(text);
  each_table(kb, [&writer, &text](std::string_view name, const auto& table) {
    for (const auto& fact : table.each()) {
      text.put(name);
      writer.fields(fact);
      text.put('\n');
    }
  });
  std::string converted;
  return write_file(console, file_name, encode_text_file(text.text(), kb.file_encoding, converted));
}

LoadResult load_tables(KnowledgeBase& kb, const std::string& file_name,
                       std::size_t read_block_size) {
  TextFileReader file(read_block_size);
  if (!file.open(file_name)) return {LoadEnd::nothing_lost, 0, 0, {}};
  FactLoader facts(kb);
  bool stopped = false;
  for (std::string_view piece; !stopped && file.next(piece);) stopped = !facts.load(piece);
  if (!facts.finish()) {
    const LoadStop& stop = *facts.stop();
    const bool lost = !nothing_lost(stop, file);
    kb.file_encoding = file.encoding();
    return {lost ? LoadEnd::stopped : LoadEnd::nothing_lost, stop.number, 0, stop.flaw};
  }
  kb.file_encoding = file.encoding();
  return end_of_text(file, facts.lines());
}

}  // namespace voq
