// A Make Rules dialogue run against scripted keys, read back as a transcript.
// Clearing the window shows as "[clear]", so restarted forms can be seen.
#pragma once
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "kb/knowledge_base.h"
#include "screen/plain_console.h"

namespace voq {

// Rule records in failure messages, fields in stored order.
inline void PrintTo(const VoqRecord& rule, std::ostream* out) {
  *out << "voq(" << rule.kind << ',' << rule.reversibility << ',' << rule.conclusion << ','
       << rule.polarity1 << ',' << rule.premise1 << ',' << rule.polarity2 << ',' << rule.premise2
       << ',' << rule.certainty << ')';
}

class TranscriptConsole : public PlainConsole {
 public:
  using PlainConsole::PlainConsole;
  void clear_window() override { write_text("[clear]"); }
};

class TranscriptSession {
 public:
  // Keys are bytes as typed: a key read alone is one byte, a line ends in "\n".
  explicit TranscriptSession(std::string keys)
      : input_(std::move(keys)), console_(input_, output_) {}

  KnowledgeBase kb;
  Console& console() { return console_; }
  std::string transcript() const { return output_.str(); }
  // True when every scripted key was used.
  bool used_all_keys() { return input_.peek() == std::char_traits<char>::eof(); }

 private:
  std::istringstream input_;
  std::ostringstream output_;
  TranscriptConsole console_;
};

}  // namespace voq
