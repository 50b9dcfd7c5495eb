// Batch consultations: the rule-file reader, the goal evaluator and the
// dialogues of the shell, run on a line console whose answers come from a
// file.
#include "shell/consult_command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "infer/consultation.h"
#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "runtime/cp437.h"
#include "runtime/files.h"
#include "shell/batch_console.h"
#include "shell/expected_results.h"
#include "shell/file_commands.h"

namespace voq {
namespace {

struct Outcome {
  int status = consult_succeeded;
  std::string message;  // why the consultation did not end normally
  std::vector<ResultLine> results;
  std::vector<std::pair<std::string, std::string>> answers_used;
  std::unique_ptr<KnowledgeBase> kb = std::make_unique<KnowledgeBase>();
};

// The inputs of one consultation, read and checked before it starts.
struct Inputs {
  AnswersFile answers;
  std::optional<std::vector<ResultLine>> expected;
};

struct InputsReading {
  std::optional<Inputs> inputs;
  std::string error;
};

std::optional<std::string> utf8_file(const std::string& name) {
  auto text = read_file(name);
  if (!text) return std::nullopt;
  return utf8_to_cp437(*text);
}

InputsReading read_inputs(const ConsultOptions& options) {
  Inputs inputs;
  if (!std::filesystem::is_regular_file(options.rules_file))
    return {std::nullopt, "cannot read the rule file " + options.rules_file};
  if (!options.answers_file.empty()) {
    const auto text = utf8_file(options.answers_file);
    if (!text) return {std::nullopt, "cannot read the answers file " + options.answers_file};
    auto reading = read_answers(*text, options.answers_file);
    if (!reading.file) return {std::nullopt, reading.error};
    inputs.answers = std::move(*reading.file);
  }
  if (!options.expect_file.empty()) {
    const auto text = utf8_file(options.expect_file);
    if (!text) return {std::nullopt, "cannot read the expected results " + options.expect_file};
    auto reading = read_expected(*text, options.expect_file);
    if (!reading.results) return {std::nullopt, reading.error};
    inputs.expected = std::move(reading.results);
  }
  return {std::move(inputs), {}};
}

std::string refused_message(const std::string& answers_file, const RefusedAnswer& refused) {
  return answers_file + ", line " + std::to_string(refused.answer.line) + ": the answer " +
         refused.answer.answer + " was refused by the question about " + refused.subject;
}

// Runs the consultation as the shell's Run does, without its screens.
void consult(Outcome& outcome, BatchConsole& console, const std::string& answers_file) {
  KnowledgeBase& kb = *outcome.kb;
  kb.clear_consultation_state();
  kb.clear_formula_stacks();
  try {
    if (auto stop = evaluate_hypotheses_to_end(kb, console)) {
      outcome.status = consult_failed;
      outcome.message = std::move(*stop);
    }
  } catch (const RefusedAnswer& refused) {
    outcome.status = consult_failed;
    outcome.message = refused_message(answers_file, refused);
  } catch (const EndOfInput&) {
    outcome.status = consult_unanswered;
    outcome.message = "no answer for the question about " + console.last_subject();
  }
  outcome.answers_used = console.answers_used();
  for (const Danswer& answer : kb.danswer.each())
    outcome.results.push_back({answer.hypothesis, answer.certainty});
}

Outcome run_consultation_from(const ConsultOptions& options, const Inputs& inputs, std::istream& in,
                              std::ostream& dialogue) {
  Outcome outcome;
  const LoadResult load = load_tables(*outcome.kb, options.rules_file);
  if (load.end == LoadEnd::stopped) {
    outcome.status = consult_failed;
    outcome.message = load_stopped_notice(utf8_to_cp437(options.rules_file), load);
    return outcome;
  }
  BatchConsole console(inputs.answers, in, dialogue);
  consult(outcome, console, options.answers_file);
  return outcome;
}

nlohmann::ordered_json rule_json(const VoqRecord& rule) {
  return {{"kind", cp437_to_utf8(rule.kind)},
          {"reversibility", cp437_to_utf8(rule.reversibility)},
          {"conclusion", cp437_to_utf8(rule.conclusion)},
          {"polarity1", cp437_to_utf8(rule.polarity1)},
          {"premise1", cp437_to_utf8(rule.premise1)},
          {"polarity2", cp437_to_utf8(rule.polarity2)},
          {"premise2", cp437_to_utf8(rule.premise2)},
          {"certainty", rule.certainty}};
}

std::string json_document(const Outcome& outcome) {
  nlohmann::ordered_json document;
  document["results"] = nlohmann::ordered_json::array();
  for (const ResultLine& result : outcome.results)
    document["results"].push_back(
        {{"hypothesis", cp437_to_utf8(result.hypothesis)}, {"certainty", result.certainty}});
  document["answers"] = nlohmann::ordered_json::array();
  for (const auto& [subject, answer] : outcome.answers_used)
    document["answers"].push_back(
        {{"text", cp437_to_utf8(subject)}, {"answer", cp437_to_utf8(answer)}});
  document["infer_summary"] = nlohmann::ordered_json::array();
  for (const InferSummary& use : outcome.kb->infer_summary.each())
    document["infer_summary"].push_back(
        {{"rule", rule_json(use.rule)}, {"certainty", use.certainty}});
  return document.dump(2) + "\n";
}

bool write_record(const std::string& file_name, const Outcome& outcome) {
  std::ofstream file(file_name, std::ios::binary | std::ios::trunc);
  for (const auto& [subject, answer] : outcome.answers_used)
    file << cp437_to_utf8(answer_line(subject, answer)) << '\n';
  file.close();
  return !file.fail();
}

void write_lines(std::ostream& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out << cp437_to_utf8(line) << '\n';
}

// The status of a consultation that ran: its own, or a difference from the
// expected results.
int compared_status(const Outcome& outcome, const Inputs& inputs, std::ostream& differences) {
  if (!inputs.expected) return consult_succeeded;
  const auto lines = result_differences(*inputs.expected, outcome.results);
  write_lines(differences, lines);
  return lines.empty() ? consult_succeeded : consult_differs;
}

}  // namespace

int consult_command(const ConsultOptions& options, std::istream& in, std::ostream& out,
                    std::ostream& messages) {
  const InputsReading reading = read_inputs(options);
  if (!reading.inputs) {
    messages << "voq consult: " << cp437_to_utf8(reading.error) << "\n";
    return consult_usage_error;
  }
  const Outcome outcome = run_consultation_from(options, *reading.inputs, in, messages);
  if (!options.record_file.empty() && !write_record(options.record_file, outcome)) {
    messages << "voq consult: cannot write the answers to " << options.record_file << "\n";
    return consult_usage_error;
  }
  if (outcome.status != consult_succeeded) {
    messages << "voq consult: " << cp437_to_utf8(outcome.message) << "\n";
    return outcome.status;
  }
  if (options.json)
    out << json_document(outcome);
  else if (!reading.inputs->expected)
    out << cp437_to_utf8(result_lines(outcome.results));
  return compared_status(outcome, *reading.inputs, options.json ? messages : out);
}

// Every NAME.rul of the folder with NAME.answers and NAME.expect beside it,
// in name order.
namespace {

std::vector<ConsultOptions> test_cases(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<ConsultOptions> cases;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& rules = entry.path();
    if (rules.extension() != ".rul") continue;
    const fs::path answers = fs::path(rules).replace_extension(".answers");
    const fs::path expect = fs::path(rules).replace_extension(".expect");
    if (fs::exists(answers) && fs::exists(expect))
      cases.push_back({rules.string(), answers.string(), {}, expect.string(), false});
  }
  std::sort(cases.begin(), cases.end(), [](const ConsultOptions& a, const ConsultOptions& b) {
    return a.rules_file < b.rules_file;
  });
  return cases;
}

// Runs one case with nothing typed; "ok NAME", or "FAIL NAME" and what the
// consultation reported, indented.
bool passes_case(const ConsultOptions& options, std::ostream& out) {
  std::istringstream nothing_typed;
  std::ostringstream report;
  const int status = consult_command(options, nothing_typed, report, report);
  const std::string name = std::filesystem::path(options.rules_file).stem().string();
  if (status == consult_succeeded) {
    out << "ok " << name << "\n";
    return true;
  }
  out << "FAIL " << name << "\n";
  std::istringstream lines(report.str());
  for (std::string line; std::getline(lines, line);) out << "  " << line << "\n";
  return false;
}

}  // namespace

int test_command(const std::string& folder, std::ostream& out, std::ostream& messages) {
  if (!std::filesystem::is_directory(folder)) {
    messages << "voq test: cannot read the folder " << folder << "\n";
    return consult_usage_error;
  }
  int passed = 0, failed = 0;
  for (const ConsultOptions& options : test_cases(folder)) {
    if (passes_case(options, out))
      ++passed;
    else
      ++failed;
  }
  out << passed << " passed, " << failed << " failed\n";
  return failed == 0 ? consult_succeeded : consult_failed;
}

}  // namespace voq
