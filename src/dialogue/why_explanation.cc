// Explanations of one why-chain record, in three forms by kind.
#include "dialogue/why_explanation.h"

#include "kb/implication_kinds.h"
#include "kb/vocabulary.h"
#include "text/number_text.h"

namespace voq {
namespace {

constexpr std::pair<std::string_view, std::string_view> polarity_phrases[] = {
    {positive, "as you see it."},
    {negative, "prefaced by not."},
};

void clear_for_explanation(Console& console) {
  console.clear_window();
  console.new_line();
}

void begin_explanation(Console& console) {
  clear_for_explanation(console);
  write_line(console, "I am trying to use an inference rule of the type ");
}

void write_conclusion(Console& console, std::string_view conclusion) {
  console.write_text("    ");
  write_line(console, conclusion);
}

// The premise line, then how it is used; false, with only the premise line
// written, when the polarity is unknown.
bool write_premise(Console& console, std::string_view number, std::string_view premise,
                   std::string_view polarity) {
  console.write_text("Premise " + std::string(number) + " is: ");
  write_line(console, premise);
  const auto phrase = polarity_phrase(polarity);
  if (!phrase) return false;
  console.write_text("    This premise will be used ");
  write_line(console, *phrase);
  return true;
}

void write_rule_certainty(Console& console, double certainty) {
  console.write_text("The certainty of the implication is: ");
  write_real(console, certainty);
  console.new_line();
}

// The type line: the two-premise form writes its phrase, then the rest.
void write_type(Console& console, const ImplicationKind& kind) {
  begin_explanation(console);
  if (kind.why == WhyForm::two_premises) {
    console.write_text(kind.why_type);
    write_line(console, ", to support the conclusion: ");
  } else {
    write_line(console, std::string(kind.why_type) + ", to support the conclusion: ");
  }
}

bool explain_premises(Console& console, const VoqRecord& record, const ImplicationKind& kind) {
  if (!write_premise(console, "1", record.premise1, record.polarity1)) return false;
  if (kind.premises == 2 && !write_premise(console, "2", record.premise2, record.polarity2))
    return false;
  write_rule_certainty(console, record.certainty);
  return true;
}

// A formula premise is always reported "as you see it", whatever its polarity.
void explain_formula(Console& console, const VoqRecord& record) {
  console.write_text("Premise 1 is:  ");
  write_line(console, record.premise1);
  write_line(console, "    This premise will be used as you see it.");
  write_rule_certainty(console, record.certainty);
}

}  // namespace

std::optional<std::string_view> kind_phrase(std::string_view kind) {
  if (const ImplicationKind* row = implication_kind(kind)) return row->phrase;
  return std::nullopt;
}

std::optional<std::string_view> polarity_phrase(std::string_view polarity) {
  for (const auto& [text, phrase] : polarity_phrases)
    if (text == polarity) return phrase;
  return std::nullopt;
}

// A text that is no kind leaves only the cleared window and its line break.
bool explain_rule(Console& console, const VoqRecord& record) {
  const ImplicationKind* kind = implication_kind(record.kind);
  if (!kind) {
    clear_for_explanation(console);
    return false;
  }
  write_type(console, *kind);
  write_conclusion(console, record.conclusion);
  if (kind->why != WhyForm::formula) return explain_premises(console, record, *kind);
  explain_formula(console, record);
  return true;
}

}  // namespace voq
