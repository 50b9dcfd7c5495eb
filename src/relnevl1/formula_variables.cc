// General purpose formulas and the values the user gives formula variables.
#include "relnevl1/formula_variables.h"

#include <cmath>

#include "relnevl1/tokenizer.h"
#include "text/number_text.h"

namespace voq {
namespace {

// Every console writes a text character by character, so one text is the
// same as its parts written one after the other.
void write_reuse_notice(Console& console) {
  console.write_text("  Using previously acquired values for formula variables.");
  console.new_line();
}

// An infinite value would be shown and saved as text that nothing reads
// back, so such an answer is refused like one that is not a number.
std::optional<double> answered_value(Console& console, const std::string& subject,
                                     const VariableReading& reading) {
  auto line = reading.before_reading ? read_answer(console, subject, *reading.before_reading)
                                     : read_answer(console, subject);
  if (!line) return std::nullopt;
  auto value = number_value(*line);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  console.record_answer(subject, *line);
  return value;
}

std::optional<double> recorded_value(const KnowledgeBase& kb, Text name) {
  auto known = kb.varvalue_of(name).first();
  if (!known) return std::nullopt;
  return known->value;
}

}  // namespace

// side -> { token }, each token looked up as written
std::string expand_definitions(const KnowledgeBase& kb, std::string_view side) {
  std::string expanded;
  for (auto token = next_token(side); token; token = next_token(token->rest)) {
    if (auto definition = kb.definer_of(token->text).first())
      expanded += "(" + definition->expression + ")";
    else
      expanded += token->text;
  }
  return expanded;
}

std::optional<double> KeptVariableValues::recorded(const KnowledgeBase& kb, Text name) {
  Kept& kept = kept_of(name);
  if (kept.id == 0) {
    kept.id = name.id();
    ++size_;
    const auto value = recorded_value(kb, name);
    kept.recorded = value.has_value();
    kept.value = value.value_or(0.0);
  }
  if (!kept.recorded) return std::nullopt;
  return kept.value;
}

void KeptVariableValues::answered(Text name, double value) {
  Kept& kept = kept_of(name);
  if (kept.id == 0) ++size_;
  kept = {name.id(), true, value};
}

// The place of the name's id, or the free place where it goes.
KeptVariableValues::Kept& KeptVariableValues::kept_of(Text name) {
  if (2 * (size_ + 1) > kept_.size()) grow();
  const std::size_t mask = kept_.size() - 1;
  std::size_t at = (name.id() * std::size_t{0x9E3779B1}) & mask;
  while (kept_[at].id != 0 && kept_[at].id != name.id()) at = (at + 1) & mask;
  return kept_[at];
}

void KeptVariableValues::grow() {
  std::vector<Kept> old(kept_.empty() ? 64 : 2 * kept_.size());
  old.swap(kept_);
  const std::size_t mask = kept_.size() - 1;
  for (const Kept& kept : old) {
    if (kept.id == 0) continue;
    std::size_t at = (kept.id * std::size_t{0x9E3779B1}) & mask;
    while (kept_[at].id != 0) at = (at + 1) & mask;
    kept_[at] = kept;
  }
}

std::optional<double> variable_value(KnowledgeBase& kb, Console& console, Text name,
                                     const VariableReading& reading) {
  if (auto recorded = recorded_variable_value(kb, console, name, reading)) return recorded;
  return asked_variable_value(kb, console, name, reading);
}

std::optional<double> recorded_variable_value(KnowledgeBase& kb, Console& console, Text name,
                                              const VariableReading& reading) {
  const auto known = reading.kept ? reading.kept->recorded(kb, name) : recorded_value(kb, name);
  if (!known) return std::nullopt;
  write_reuse_notice(console);
  return known;
}

std::optional<double> asked_variable_value(KnowledgeBase& kb, Console& console, Text name,
                                           const VariableReading& reading) {
  console.write_text("What is the value of: ");
  console.write_text(name);
  console.new_line();
  auto value = answered_value(console, "$" + name, reading);
  if (!value) return std::nullopt;
  console.new_line();
  kb.varvalue.add_end({name, *value});
  if (reading.kept) reading.kept->answered(name, *value);
  return value;
}

}  // namespace voq
