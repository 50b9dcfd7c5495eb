// Batch consultations: the rule-file reader, the goal evaluator and the
// dialogues of the shell, run on a line console whose answers come from a
// file.
#include "shell/consult_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "files/files.h"
#include "infer/consultation.h"
#include "infer/explanation.h"
#include "infer/implication_network.h"
#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "shell/batch_console.h"
#include "shell/expected_results.h"
#include "shell/explanation_json.h"
#include "shell/explanation_text.h"
#include "shell/file_commands.h"
#include "shell/file_error.h"
#include "shell/work_beside.h"
#include "text/cp437.h"
#include "text/number_text.h"
#include "text/text_encoding.h"

namespace voq {
namespace {

struct Outcome {
  int status = consult_succeeded;
  std::string message;  // why the consultation did not end normally
  std::vector<std::pair<std::string, std::string>> answers_used;
  std::vector<GivenAnswer> answers_given;
  UnaskedSubjects unasked;                        // of the answers, which outlive the outcome
  std::optional<ExplanationBuilder> explanation;  // with --explain
  std::unique_ptr<KnowledgeBase> kb = std::make_unique<KnowledgeBase>();
  // Compiled from kb for the consultation; after it, so that it goes first.
  std::unique_ptr<ImplicationNetwork> network;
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

// "-" names standard input or output wherever a file is named.
constexpr std::string_view standard_stream = "-";

// A file's name in messages, in code page 437 like the rest of them.
std::string shown_name(const std::string& name) {
  return name == standard_stream ? "standard input" : utf8_to_cp437(name);
}

// A rule file far larger than any real one is refused before it is loaded,
// so an endless line cannot exhaust the memory.
constexpr std::uintmax_t largest_rule_file = std::uintmax_t{1} << 30;

// "cannot read NAME: REASON" when the rule file cannot be consulted.
std::optional<std::string> rule_file_problem(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return cannot_read(name);
  const auto size = std::filesystem::file_size(name, error);
  if (error) return cannot_read(name);
  if (size > largest_rule_file) return "cannot read " + name + ": too large (more than 1024 MB)";
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return cannot_read(name);
  ::close(descriptor);
  return std::nullopt;
}

// Standard input read whole, with the same bound as a file.
BoundedRead read_stream_bounded(std::istream& in) {
  std::string bytes;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (bytes.size() + static_cast<std::size_t>(in.gcount()) > largest_input_file)
      return {std::nullopt,
              "too large (more than " + std::to_string(largest_input_file >> 20) + " MB)"};
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  return {std::move(bytes), {}};
}

// The text of an input file, or of standard input for "-", in code page
// 437, read whole up to a bound far above any real file, so that an endless
// input (/dev/zero) ends. A character the code page lacks becomes "?", which
// no answer or certainty is, so "5 €" is refused instead of read as 5. The
// error is "cannot read NAME: REASON".
struct InputText {
  std::optional<std::string> text;
  std::string error;
};
InputText utf8_file(const std::string& name, std::istream& in) {
  BoundedRead read = name == standard_stream ? read_stream_bounded(in) : read_bounded(name);
  if (!read.bytes) return {std::nullopt, "cannot read " + name + ": " + read.reason};
  return {decode_text_for_viewing(std::move(*read.bytes)), {}};
}

InputsReading read_inputs(const ConsultOptions& options, std::istream& in) {
  Inputs inputs;
  if (!options.answers_file.empty()) {
    const auto read = utf8_file(options.answers_file, in);
    if (!read.text) return {std::nullopt, utf8_to_cp437(read.error)};
    auto reading = read_answers(*read.text, shown_name(options.answers_file));
    if (!reading.file) return {std::nullopt, reading.error};
    inputs.answers = std::move(*reading.file);
  }
  if (!options.expect_file.empty()) {
    const auto read = utf8_file(options.expect_file, in);
    if (!read.text) return {std::nullopt, utf8_to_cp437(read.error)};
    auto reading = read_expected(*read.text, shown_name(options.expect_file));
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
void consult(Outcome& outcome, BatchConsole& console, const AnswersFile& answers,
             const ConsultOptions& options) {
  const std::string& answers_file = options.answers_file;
  EvaluationObserver* observer = outcome.explanation ? &*outcome.explanation : nullptr;
  outcome.network = std::make_unique<ImplicationNetwork>(*outcome.kb);
  const ConsultationEnd end = consult_prepared(*outcome.kb, console, *outcome.network, observer);
  using Reason = ConsultationEnd::Reason;
  if (end.reason == Reason::stopped) {
    outcome.status = consult_failed;
    outcome.message = end.message;
  } else if (end.reason == Reason::refused) {
    outcome.status = consult_failed;
    outcome.message =
        refused_message(shown_name(answers_file), RefusedAnswer{end.subject, end.answer});
  } else if (end.reason == Reason::unanswered) {
    outcome.status = consult_unanswered;
    outcome.message = "no answer for the question about " + end.subject;
  }
  // Only the document and the record show them.
  if (options.json) outcome.answers_used = console.answers_used();
  if (!options.record_file.empty()) outcome.answers_given = console.answers_given();
  if (outcome.status == consult_succeeded) outcome.unasked = unasked_subjects(answers, console);
}

// The rules go into the outcome's knowledge base while the inputs are read
// on another thread: each is a large file for a large rule set. The first
// problem found is the rule file's own, then the inputs', then the load's.
InputsReading load_while_reading_inputs(const ConsultOptions& options, std::istream& in,
                                        Outcome& outcome) {
  if (const auto problem = rule_file_problem(options.rules_file))
    return {std::nullopt, utf8_to_cp437(*problem)};
  std::future<InputsReading> reading = start_beside([&] { return read_inputs(options, in); });
  const LoadResult load = load_tables(*outcome.kb, options.rules_file);
  InputsReading inputs = reading.get();
  if (inputs.inputs && load.end == LoadEnd::stopped) {
    outcome.status = consult_failed;
    outcome.message = load_stopped_notice(utf8_to_cp437(options.rules_file), load);
  }
  return inputs;
}

// Runs the consultation of the rules loaded as the shell's Run does, without
// its screens.
void consult_loaded(Outcome& outcome, const ConsultOptions& options, const Inputs& inputs,
                    std::istream& in, std::ostream& dialogue) {
  if (outcome.status != consult_succeeded) return;  // the load stopped
  BatchConsole console(inputs.answers, in, dialogue);
  if (options.explain) outcome.explanation.emplace();
  consult(outcome, console, inputs.answers, options);
}

// The results in danswer order, the answers used and the infer_summary trace.
nlohmann::ordered_json consultation_document(
    const KnowledgeBase& kb, const std::vector<std::pair<std::string, std::string>>& answers_used) {
  nlohmann::ordered_json document;
  document["results"] = nlohmann::ordered_json::array();
  for (const Danswer& result : kb.danswer.each())
    document["results"].push_back({{"hypothesis", cp437_to_utf8(result.hypothesis)},
                                   {"certainty", shown_certainty(result.certainty)}});
  document["answers"] = nlohmann::ordered_json::array();
  for (const auto& [subject, answer] : answers_used)
    document["answers"].push_back(
        {{"text", cp437_to_utf8(subject)}, {"answer", cp437_to_utf8(answer)}});
  document["infer_summary"] = nlohmann::ordered_json::array();
  for (const InferSummary& use : kb.infer_summary.each())
    document["infer_summary"].push_back(
        {{"rule", rule_json(use.rule)}, {"certainty", shown_certainty(use.certainty)}});
  return document;
}

// The explanation member is written one hypothesis at a time, each on a
// line of its own without indentation: as one JSON value, the explanation of
// a large consultation would take many times the memory of its text, and
// indented by depth it would grow with the square of the depth.
void write_explanation_member(std::ostream& out, const std::vector<NodeExplanation>& explanations) {
  out << ",\n  \"explanation\": [";
  for (std::size_t index = 0; index < explanations.size(); ++index)
    out << (index == 0 ? "\n    " : ",\n    ") << node_explanation_json(explanations[index]).dump();
  out << (explanations.empty() ? "]" : "\n  ]");
}

void write_json_document(std::ostream& out, const Outcome& outcome,
                         const std::vector<std::string>* differences) {
  nlohmann::ordered_json document = consultation_document(*outcome.kb, outcome.answers_used);
  if (differences) {
    document["differences"] = nlohmann::ordered_json::array();
    for (const std::string& line : *differences)
      document["differences"].push_back(cp437_to_utf8(line));
  }
  std::string text = document.dump(2);
  if (!outcome.explanation) {
    out << text << "\n";
    return;
  }
  text.resize(text.size() - 2);  // the closing "\n}", written after the member
  out << text;
  write_explanation_member(out, outcome.explanation->explanations());
  out << "\n}\n";
}

// Every answer given, refused ones included, to standard output for "-" or
// else through the safe write; "cannot write NAME: REASON" when it fails.
std::optional<std::string> write_record(const std::string& file_name, const Outcome& outcome,
                                        std::ostream& out) {
  std::string text;
  for (const GivenAnswer& given : outcome.answers_given)
    text += cp437_to_utf8(answer_line(given.subject, given.answer)) + '\n';
  if (file_name == standard_stream)
    return out << text ? std::nullopt : std::optional<std::string>("cannot write standard output");
  if (const auto reason = replace_file(file_name, text))
    return "cannot write " + file_name + ": " + *reason;
  return std::nullopt;
}

// In blocks of many lines: a large rule set can differ from its expected
// results in hundreds of thousands of lines.
void write_lines(std::ostream& out, const std::vector<std::string>& lines) {
  constexpr std::size_t block = 1 << 16;
  std::string text;
  for (const std::string& line : lines) {
    append_cp437_as_utf8(text, line);
    text += '\n';
    if (text.size() < block) continue;
    out << text;
    text.clear();
  }
  out << text;
}

// The results in danswer order.
std::vector<ResultLine> results_of(const KnowledgeBase& kb) {
  std::vector<ResultLine> results;
  for (const Danswer& answer : kb.danswer.each())
    results.push_back({answer.hypothesis, answer.certainty});
  return results;
}

// The result lines in UTF-8, made a part at a time beside their writing: a
// large rule set has hundreds of thousands of hypotheses.
void write_results(std::ostream& out, const KnowledgeBase& kb) {
  const FactTable<Danswer>& results = kb.danswer;
  write_in_parts_beside(out, results.places(), [&results](std::size_t first, std::size_t last) {
    std::string text;
    results.each_in_place_between(
        first, last,
        [&text](const Danswer& answer, std::size_t) {
          append_result_line(text, answer.hypothesis, answer.certainty);
        },
        [](const Danswer&) {});
    return cp437_to_utf8(text);
  });
}

// One hypothesis at a time: the explanation of a large consultation is far
// larger than its rule set.
void write_explanation(std::ostream& out, const std::vector<NodeExplanation>& explanations) {
  out << explanation_heading;
  for (const NodeExplanation& node : explanations)
    out << "\n" << cp437_to_utf8(node_explanation_text(node));
}

// What a consultation that ran prints: the JSON document, the differences
// from the expected results, or the results. The differences are always on
// standard output, inside the document with --json. The status is a
// difference or success.
int print_outcome(const ConsultOptions& options, const Outcome& outcome, const Inputs& inputs,
                  std::ostream& out) {
  std::optional<std::vector<std::string>> differences;
  if (inputs.expected) differences = result_differences(*inputs.expected, results_of(*outcome.kb));
  if (options.json)
    write_json_document(out, outcome, differences ? &*differences : nullptr);
  else if (differences)
    write_lines(out, *differences);
  else
    write_results(out, *outcome.kb);
  if (outcome.explanation && !options.json)
    write_explanation(out, outcome.explanation->explanations());
  return differences && !differences->empty() ? consult_differs : consult_succeeded;
}

// What a consultation read and compiled, kept beyond the end of the process
// when the options say so: held from here, it is neither freed nor a leak.
KnowledgeBase* kb_left_to_exit = nullptr;
ImplicationNetwork* network_left_to_exit = nullptr;
InputsReading* inputs_left_to_exit = nullptr;

class LeftToExit {
 public:
  LeftToExit(bool left, Outcome& outcome, InputsReading& reading)
      : left_(left), outcome_(outcome), reading_(reading) {}
  LeftToExit(const LeftToExit&) = delete;
  LeftToExit& operator=(const LeftToExit&) = delete;
  ~LeftToExit() {
    if (!left_) return;
    if (outcome_.network) outcome_.network->stop_work();
    network_left_to_exit = outcome_.network.release();
    kb_left_to_exit = outcome_.kb.release();
    inputs_left_to_exit = std::make_unique<InputsReading>(std::move(reading_)).release();
  }

 private:
  bool left_;
  Outcome& outcome_;
  InputsReading& reading_;
};

// The network is compiled while the answers are got ready beside it, as the
// evaluation of the first hypothesis would do one after the other. Without
// hypotheses, neither is needed, and the answers of a smaller file are made
// ready in less time than a thread takes to start.
void prepare_consultation(const KnowledgeBase& kb, const BatchConsole& console,
                          ImplicationNetwork& network) {
  constexpr std::size_t least_subjects_beside = std::size_t{1} << 14;
  if (kb.hypothesis_node.empty() || console.file_subjects() < least_subjects_beside) return;
  std::future<void> answers = start_beside([&console] { console.prepare_answers(); });
  network.compile();
  answers.get();
}

}  // namespace

ConsultationEnd consult_prepared(KnowledgeBase& kb, BatchConsole& console,
                                 EvaluationObserver* observer) {
  ImplicationNetwork network(kb);
  return consult_prepared(kb, console, network, observer);
}

ConsultationEnd consult_prepared(KnowledgeBase& kb, BatchConsole& console,
                                 ImplicationNetwork& network, EvaluationObserver* observer) {
  kb.clear_consultation_state();
  kb.clear_formula_stacks();
  prepare_consultation(kb, console, network);
  using Reason = ConsultationEnd::Reason;
  try {
    if (auto stop = evaluate_hypotheses_or_stop(kb, console, network, observer))
      return {Reason::stopped, {}, {}, std::move(*stop)};
  } catch (const RefusedAnswer& refused) {
    return {Reason::refused, refused.subject, refused.answer, {}};
  } catch (const EndOfInput&) {
    return {Reason::unanswered, console.last_subject(), {}, {}};
  }
  return {};
}

std::string consultation_json(
    const KnowledgeBase& kb, const std::vector<std::pair<std::string, std::string>>& answers_used) {
  return consultation_document(kb, answers_used).dump(2) + "\n";
}

namespace {

int consult_to_end(const ConsultOptions& options, std::istream& in, std::ostream& out,
                   std::ostream& messages) {
  if (options.answers_file == standard_stream && options.expect_file == standard_stream) {
    messages << "voq: --answers and --expect cannot both read standard input\n";
    return consult_usage_error;
  }
  Outcome outcome;
  InputsReading reading = load_while_reading_inputs(options, in, outcome);
  if (!reading.inputs) {
    messages << "voq: " << cp437_to_utf8(reading.error) << "\n";
    return consult_usage_error;
  }
  consult_loaded(outcome, options, *reading.inputs, in, messages);
  const LeftToExit left(options.left_to_exit, outcome, reading);
  if (!options.record_file.empty()) {
    if (const auto error = write_record(options.record_file, outcome, out)) {
      messages << "voq: " << *error << "\n";
      return consult_usage_error;
    }
  }
  write_unasked_warnings(messages, outcome.unasked, "voq: ", shown_name(options.answers_file));
  if (outcome.status != consult_succeeded) {
    messages << "voq: " << cp437_to_utf8(outcome.message) << "\n";
    return outcome.status;
  }
  return print_outcome(options, outcome, *reading.inputs, out);
}

}  // namespace

// Output that cannot be written (a full disk, a closed pipe) and memory that
// runs out end the command with a message, never silently or by an abort.
int consult_command(const ConsultOptions& options, std::istream& in, std::ostream& out,
                    std::ostream& messages) {
  try {
    const int status = consult_to_end(options, in, out, messages);
    if (out.flush()) return status;
    messages << "voq: cannot write the results to standard output\n";
  } catch (const std::bad_alloc&) {
    messages << "voq: not enough memory\n";
  }
  return consult_failed;
}

// The cases of a folder: every NAME.rul, in name order, with NAME.answers
// and NAME.expect beside it -- or without, and then skipped by name.
namespace {

struct TestCase {
  ConsultOptions options;
  std::string missing;  // what the case lacks; empty: it runs
};

std::string case_name(const ConsultOptions& options) {
  return std::filesystem::path(options.rules_file).stem().string();
}

// The cases, or why the folder cannot be listed.
struct TestCases {
  std::vector<TestCase> cases;
  std::error_code error;
};
TestCases test_cases(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<TestCase> cases;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::path& rules = entry->path();
    if (rules.extension() != ".rul") continue;
    const fs::path answers = fs::path(rules).replace_extension(".answers");
    const fs::path expect = fs::path(rules).replace_extension(".expect");
    std::vector<std::string> missing;
    for (const fs::path& needed : {answers, expect}) {
      std::error_code unknown;  // a file that cannot be looked at counts as missing
      if (!fs::exists(needed, unknown)) missing.push_back(needed.filename().string());
    }
    TestCase test{{rules.string(), answers.string(), {}, expect.string(), false}, {}};
    if (!missing.empty()) test.missing = "no " + missing.front();
    if (missing.size() > 1) test.missing += " and no " + missing.back();
    cases.push_back(std::move(test));
  }
  if (error) return {{}, error};
  std::sort(cases.begin(), cases.end(), [](const TestCase& a, const TestCase& b) {
    return a.options.rules_file < b.options.rules_file;
  });
  return {std::move(cases), {}};
}

// Runs one case with nothing typed; "ok NAME", or "FAIL NAME" and what the
// consultation reported, indented.
bool passes_case(const ConsultOptions& options, std::ostream& out) {
  std::istringstream nothing_typed;
  std::ostringstream report;
  const int status = consult_command(options, nothing_typed, report, report);
  if (status == consult_succeeded) {
    out << "ok " << case_name(options) << "\n";
    return true;
  }
  out << "FAIL " << case_name(options) << "\n";
  std::istringstream lines(report.str());
  for (std::string line; std::getline(lines, line);) out << "  " << line << "\n";
  return false;
}

}  // namespace

int test_command(const std::string& folder, std::ostream& out, std::ostream& messages) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    messages << "voq: " << cannot_read(folder) << "\n";
    return consult_usage_error;
  }
  const TestCases found = test_cases(folder);
  if (found.error) {
    messages << "voq: cannot read " << folder << ": " << found.error.message() << "\n";
    return consult_usage_error;
  }
  int passed = 0, failed = 0, skipped = 0;
  for (const TestCase& test : found.cases) {
    if (!test.missing.empty()) {
      out << "skip " << case_name(test.options) << ": " << test.missing << "\n";
      ++skipped;
    } else if (passes_case(test.options, out)) {
      ++passed;
    } else {
      ++failed;
    }
  }
  if (passed + failed == 0) {
    messages << "voq: no test case in " << folder
             << " (a case is NAME.rul with NAME.answers and NAME.expect)\n";
    return consult_usage_error;
  }
  out << passed << " passed, " << failed << " failed";
  if (skipped > 0) out << ", " << skipped << " skipped";
  out << "\n";
  if (!out.flush()) {
    messages << "voq: cannot write the results to standard output\n";
    return consult_failed;
  }
  return failed == 0 ? consult_succeeded : consult_failed;
}

}  // namespace voq
