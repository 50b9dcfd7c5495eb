// The keyed walks and clear operations of the knowledge base.
#include "kb/knowledge_base.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace voq {
namespace {

// The ids of texts as one key, four bytes each.
std::string ids_key(std::initializer_list<Text> texts) {
  std::string key;
  for (const Text text : texts) {
    const Text::Id id = text.id();
    // Each id takes the same number of bytes, so a key of two ids needs no separator: the pairs
    // (1, 23) and (12, 3) give different keys.
    key.append(reinterpret_cast<const char*>(&id), sizeof id);
  }
  return key;
}

// Must put the ids in the same order as the walks over voq do, kind and then conclusion. If only
// one side changed, the walks would look for keys that no fact has.
void voq_key(const VoqRecord& rule, std::string& key) {
  key = ids_key({rule.kind, rule.conclusion});
}
void definer_key(const Definer& fact, std::string& key) {
  key = ids_key({fact.variable});
}
void evidence_key(const Evidence& fact, std::string& key) {
  key = ids_key({fact.condition});
}
void hypothesis_key(const HypothesisNode& fact, std::string& key) {
  key = ids_key({fact.text});
}
void infer_summary_key(const InferSummary& fact, std::string& key) {
  // The arrow decodes the whole interned record to reach this one field, so taking the key of such
  // a fact costs more than for the other tables.
  key = ids_key({fact.rule->conclusion});
}
void terminal_key(const TerminalNode& fact, std::string& key) {
  key = ids_key({fact.text});
}
void varvalue_key(const VarValue& fact, std::string& key) {
  key = ids_key({fact.variable});
}

// The record's fields as bytes: the seven text ids, each seven bits to a
// byte from the low end with the high bit set on all but its last byte,
// then the certainty as it is held. Most ids take one to three bytes, and
// equal records have equal bytes.
constexpr std::size_t most_id_bytes = (32 + 6) / 7;
// With 32-bit ids, (32 + 6) / 7 = 5 bytes each, and an eight-byte double, this is 7 * 5 + 8 = 43.
// The 7 is the number of texts that bytes_of writes without checking for room, so the two must
// change together.
constexpr std::size_t most_record_bytes = 7 * most_id_bytes + sizeof(double);

struct RecordBytes {
  std::array<char, most_record_bytes> bytes;
  std::size_t size = 0;
  // Points into this object, so the view must not be used once the object is gone or moved.
  std::string_view view() const { return {bytes.data(), size}; }
};

RecordBytes bytes_of(const VoqRecord& record) {
  RecordBytes bytes;
  char* at = bytes.bytes.data();
  // Nothing in the bytes says which field an id belongs to; record() relies on this same order.
  for (const Text text : {record.kind, record.reversibility, record.conclusion, record.polarity1,
                          record.premise1, record.polarity2, record.premise2}) {
    Text::Id id = text.id();
    // An id of 300 becomes 0xAC 0x02: its low seven bits are 44, or 0x2C, with the high bit added,
    // and 300 >> 7 leaves 2. An id below 0x80 skips the loop and takes one byte.
    for (; id >= 0x80; id >>= 7) *at++ = static_cast<char>(0x80 | (id & 0x7F));
    *at++ = static_cast<char>(id);
  }
  // The ids before it vary in length, so the certainty can start at an unaligned address; hence
  // the copy by bytes.
  std::memcpy(at, &record.certainty, sizeof record.certainty);
  bytes.size = static_cast<std::size_t>(at - bytes.bytes.data()) + sizeof record.certainty;
  return bytes;
}

}  // namespace

InternedRecord::InternedRecord(const VoqRecord& record) {
  // The comparison is by value, so empty texts with a certainty of -0 also count as the default
  // record and read back with 0.
  if (!(record == VoqRecord())) bytes_ = Text(bytes_of(record).view());
}

InternedRecord::InternedRecord(const VoqRecord& record, TextInterner& intern) {
  if (!(record == VoqRecord())) bytes_ = intern(bytes_of(record).view());
}

// The store cuts the texts into batches of its own.
void InternedRecord::intern_all(std::span<const VoqRecord> records, InternedRecord* interned,
                                TextInterner& intern) {
  // Sized once and never grown, since the views point into its elements.
  std::vector<RecordBytes> bytes(records.size());
  std::vector<std::string_view> views(records.size());
  for (std::size_t index = 0; index < records.size(); ++index) {
    bytes[index] = bytes_of(records[index]);
    views[index] = bytes[index].view();
  }
  std::vector<Text> ids(records.size());
  intern(views, ids.data());
  // Default records went through the interner too, which keeps ids in step with records; here they
  // get the empty text, as the constructors give them.
  for (std::size_t index = 0; index < records.size(); ++index)
    interned[index].bytes_ = records[index] == VoqRecord() ? Text() : ids[index];
}

VoqRecord InternedRecord::record() const {
  VoqRecord record;
  if (bytes_.empty()) return record;
  const char* at = bytes_.data();
  for (Text* text : {&record.kind, &record.reversibility, &record.conclusion, &record.polarity1,
                     &record.premise1, &record.polarity2, &record.premise2}) {
    Text::Id id = 0;
    for (int shift = 0;; shift += 7) {
      // Unsigned, because where char is signed a byte such as 0xAC would be negative and pass for
      // the last one. For 0xAC 0x02 the loop gives 44 + (2 << 7) = 300.
      const auto byte = static_cast<unsigned char>(*at++);
      id |= static_cast<Text::Id>(byte & 0x7F) << shift;
      if (byte < 0x80) break;
    }
    *text = Text::with_id(id);
  }
  std::memcpy(&record.certainty, at, sizeof record.certainty);
  return record;
}

// The six tables not named here get no key function. Among them are dbvoq and tdbvoq, so the walks
// by kind and conclusion cover voq alone, though all three hold the same record type.
KnowledgeBase::KnowledgeBase()
    : definer(definer_key),
      evidence(evidence_key),
      hypothesis_node(hypothesis_key),
      voq(voq_key),
      infer_summary(infer_summary_key),
      terminal_node(terminal_key),
      varvalue(varvalue_key) {}

FactTable<Definer>::Walk KnowledgeBase::definer_of(Text variable) const {
  return definer.each_with_key(ids_key({variable}));
}

FactTable<Evidence>::Walk KnowledgeBase::evidence_of(Text condition) const {
  return evidence.each_with_key(ids_key({condition}));
}

bool KnowledgeBase::is_hypothesis_node(Text text) const {
  return hypothesis_node.has_key(ids_key({text}));
}

bool KnowledgeBase::is_terminal_node(Text text) const {
  return terminal_node.has_key(ids_key({text}));
}

FactTable<TerminalNode>::Walk KnowledgeBase::terminal_nodes_of(Text text) const {
  return terminal_node.each_with_key(ids_key({text}));
}

FactTable<VoqRecord>::Walk KnowledgeBase::voq_by_kind_and_conclusion(Text kind,
                                                                     Text conclusion) const {
  return voq.each_with_key(ids_key({kind, conclusion}));
}

// The facts of one kind and conclusion are few; the premise-2 keys filter them.
FactTable<VoqRecord>::Walk KnowledgeBase::voq_by_kind_conclusion_and_premise2(Text kind,
                                                                              Text conclusion,
                                                                              Text polarity2,
                                                                              Text premise2) const {
  return voq.each_with_key(ids_key({kind, conclusion}),
                           [polarity2, premise2](const VoqRecord& rule) {
                             // The texts are captured by value because the walk is returned, and
                             // the parameters end with this call.
                             return rule.polarity2 == polarity2 && rule.premise2 == premise2;
                           });
}

FactTable<InferSummary>::Walk KnowledgeBase::infer_summary_of(Text conclusion) const {
  return infer_summary.each_with_key(ids_key({conclusion}));
}

FactTable<VarValue>::Walk KnowledgeBase::varvalue_of(Text variable) const {
  return varvalue.each_with_key(ids_key({variable}));
}

void KnowledgeBase::clear_consultation_state() {
  evidence.remove_all();
  dbvoq.remove_all();
  tdbvoq.remove_all();
  infer_summary.remove_all();
  adjustflag.remove_all();
  danswer.remove_all();
  varvalue.remove_all();
}

void KnowledgeBase::clear_rule_set() {
  voq.remove_all();
  terminal_node.remove_all();
  hypothesis_node.remove_all();
  definer.remove_all();
  // save_tables encodes by this field, so without the reset a new rule set would be saved in the
  // encoding of the file loaded before it.
  file_encoding = TextEncoding::cp437;
}

void KnowledgeBase::clear_formula_stacks() {
  convstack.remove_all();
  stackvalue.remove_all();
}

// The three groups share no table and make up 7 + 4 + 2 = 13, so a table added to the class must
// join one of them to be cleared here.
void KnowledgeBase::clear_all_tables() {
  clear_consultation_state();
  clear_rule_set();
  clear_formula_stacks();
}

}  // namespace voq
