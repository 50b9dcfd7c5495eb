// Writing and reading rule files, fact by fact in the layout of
// kb/rule_file_layout.h.
#include "kb/rule_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "files/files.h"
#include "kb/rule_file_layout.h"
#include "text/cp437_letters.h"
#include "text/number_text.h"
#include "text/text_encoding.h"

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

// Reads lines as facts, one at a time. Each read takes what it recognises off
// the front of the rest of the line and never looks past the line's end.
class FactReader {
 public:
  explicit FactReader(TextInterner& intern) : intern_(intern) {}

  void start(std::string_view line) {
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
    text = intern_(characters);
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

  bool operator()(InternedRecord& rule) {
    VoqRecord record;
    if (!(*this)(record)) return false;
    rule = InternedRecord(record, intern_);
    return true;
  }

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
    field_ = index == 0 ? std::string_view() : names[index - 1];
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
  std::size_t plain_length() const {
    std::size_t length = 0;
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

  TextInterner& intern_;
  std::string_view rest_;
  std::string scratch_;
  Flaw flaw_ = Flaw::none;
  std::string_view field_;  // the field being read or just read when the flaw was found
  char separator_ = 0;      // the separator that was expected
  bool nested_ = false;
};

// Adds the fact of one line (carriage returns already dropped) at the end of
// its table; false when the line is not a well-formed fact.
bool add_fact(KnowledgeBase& kb, FactReader& reader, std::string_view line) {
  reader.start(line);
  const std::string_view table_name = reader.table_name();
  bool added = false, known = false;
  each_table(kb, [&](std::string_view name, auto& table) {
    if (known || name != table_name) return;
    known = true;
    typename std::remove_reference_t<decltype(table)>::value_type fact;
    if (!reader.fields(fact)) return;
    table.add_end(std::move(fact));
    added = true;
  });
  if (!known) reader.mark_unknown_table();
  return added;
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

 private:
  std::string_view rest_;
};

bool holds_only_blanks(std::string_view text) {
  return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Whether the stopping line and every line after it hold only blanks, so that
// nothing was lost by the stop.
bool nothing_lost(std::string_view stopping_line, LineSource& lines) {
  std::string_view line = stopping_line;
  do {
    if (!holds_only_blanks(line)) return false;
  } while (lines.next(line));
  return true;
}

std::string_view without_carriage_returns(std::string_view line, std::string& scratch) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find('\r') == std::string_view::npos) return line;
  scratch.assign(line);
  std::erase(scratch, '\r');
  return scratch;
}

// "U+20AC: a character that code page 437 lacks".
std::string missing_character_text(char32_t character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  return std::string(code) + ": a character that code page 437 lacks";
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

LoadResult load_tables(KnowledgeBase& kb, const std::string& file_name) {
  const auto file = read_text_file(file_name);
  if (!file) return {LoadEnd::nothing_lost, 0, 0, {}};
  kb.file_encoding = file->encoding;
  LineSource lines(file->text);
  TextInterner intern;
  FactReader reader(intern);
  std::string scratch;
  std::size_t number = 0;
  for (std::string_view line; lines.next(line);) {
    ++number;
    if (add_fact(kb, reader, without_carriage_returns(line, scratch))) continue;
    const LoadEnd end = nothing_lost(line, lines) ? LoadEnd::nothing_lost : LoadEnd::stopped;
    return {end, number, 0, reader.flaw_text()};
  }
  if (file->stop_line != 0)  // a character the code page lacks
    return {LoadEnd::stopped, file->stop_line, file->stop_character,
            missing_character_text(file->stop_character)};
  return {number > 0 ? LoadEnd::loaded : LoadEnd::nothing_lost, 0, 0, {}};
}

}  // namespace voq
