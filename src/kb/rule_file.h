// Rule files: the whole knowledge base as text.
//
// The format, read and written here and nowhere else:
//   file  -> { fact line-end }          line-end: CR LF written; LF alone read too
//   fact  -> "adjustflag"               (a table without fields)
//          | name "(" field { "," field } ")"
//   field -> text | real | "voq(" the eight fields of a rule ")"
//   text  -> '"' { character | '\"' | '\\' | '\n' } '"'
//   real  -> number text at most 11 significant digits: 0.8, -1, 1.E-11, 2.5E+09
// The tables are written in their numbering (kb/rule_file_layout.h gives the names
// and the fields of each in stored order):
//   adjustflag
//   convstack("(")                       token
//   danswer("flu",0.8)                   hypothesis, certainty
//   dbvoq("s","n","flu","pos","fever","dummy","dummy",0.8)
//                                        kind, reversibility, conclusion, polarity1,
//                                        premise1, polarity2, premise2, certainty
//   definer("bmi","weight/(height*height)")   variable, expression
//   evidence("fever",-1)                 condition, certainty
//   hypothesis_node("flu")               text
//   voq(...)                             the eight fields of dbvoq
//   infer_summary(voq(...),0.5)          rule, certainty
//   stackvalue(0)                        value
//   tdbvoq(...)                          the eight fields of dbvoq
//   terminal_node("fever")               text
//   varvalue("w",80)                     variable, value
// Texts are code page 437 inside; the file is code page 437 or UTF-8
// (text/text_encoding.h) and is written back in the encoding it was read in.
// A save that fails waits for a key; console reads pass through
// (screen/console.h).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "kb/knowledge_base.h"
#include "text/text_file_reader.h"

namespace voq {

class Console;

// Writes every fact of the thirteen tables to the file, replacing it
// atomically, in the encoding the rule set was read in (kb.file_encoding).
// Every real is written so that it reads back as a real: the few beyond the
// largest real at eleven digits are written as that one. False when the file
// cannot be written; the console then names the file and waits for a key,
// and an existing file is left as it was.
bool save_tables(const KnowledgeBase& kb, Console& console, const std::string& file_name);

// How a load ended.
enum class LoadEnd {
  loaded,  // the end of the file, after at least one fact
  // Not a whole file of facts, yet nothing is lost: a missing or empty file,
  // or a stop at a line from which on the file holds only blanks and line
  // ends (the facts before it are loaded).
  nothing_lost,
  // A stop at a line that is not a well-formed fact while the file holds more
  // than blanks from there on: those lines were not loaded.
  stopped,
};

struct LoadResult {
  LoadEnd end = LoadEnd::nothing_lost;
  std::size_t line = 0;  // the line that stopped the load, counted from 1; 0 if none
  // The character of that line that code page 437 lacks; 0 when the line
  // stopped the load by not being a well-formed fact.
  char32_t character = 0;
  // What is wrong with that line, as "the certainty: expected a real number"
  // or "expected \",\" after the kind"; empty if no line stopped the load.
  std::string problem;
  bool loaded() const { return end == LoadEnd::loaded; }
};

// Half the reader's usual block: the load keeps two copies of its pieces
// beside the reader's own.
inline constexpr std::size_t load_block_size = TextFileReader::default_block_size / 2;

// Adds the facts of the file, line by line, at the end of their tables. It
// empties nothing itself. The facts of the lines before a line that is not a
// well-formed fact stay added. A real too large for a double (1E999) makes
// its line malformed, as no table holds an infinity. Lines ended by a line feed alone read like CR
// LF lines, carriage returns are dropped wherever they stand, and a last line
// without a line end is read like the others. The file may be code page 437
// or UTF-8 (text/text_encoding.h); its encoding goes to kb.file_encoding,
// and a UTF-8 line holding a character that code page 437 lacks stops the
// load like a malformed line; so does a file that cannot be read on, at the
// line where reading failed.
//
// The file is read read_block_size bytes at a time, never whole. Runs of its
// lines are read and their texts interned on threads of the load's own, side
// by side, and their facts added to the tables in the order of the file.
LoadResult load_tables(KnowledgeBase& kb, const std::string& file_name,
                       std::size_t read_block_size = load_block_size);

}  // namespace voq
