// Reading the files, running the tools on the model and writing what they
// give, with the exit status of each outcome.
#include "tools/tool_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <ostream>

#include "text/cp437.h"
#include "tools/node_certainties.h"
#include "tools/rule_check.h"
#include "tools/rule_graph.h"
#include "tools/rule_network.h"
#include "tools/rule_tree.h"

namespace voq {
namespace {

// Why a file cannot be read; empty when it can be opened for reading.
std::string unreadable_reason(const std::string& file_name) {
  // Tested before opening, since on some systems fopen opens a folder for reading without
  // complaint and the failure would show only at the first read.
  if (std::filesystem::is_directory(file_name)) return "it is a folder";
  std::FILE* file = std::fopen(file_name.c_str(), "rb");
  // errno is read directly after the failed fopen, before another call can change it.
  if (!file) return std::strerror(errno);
  std::fclose(file);
  return {};
}

// Either the model is set or error says why it is not.
struct ModelReading {
  std::optional<RuleModel> model;
  std::string error;
};

ModelReading model_reading(const std::string& file_name) {
  // read_rule_model tells only that it failed, so the file is opened once beforehand to learn the
  // reason. A malformed line is no error here: the model comes back with malformed set.
  if (std::string reason = unreadable_reason(file_name); !reason.empty())
    return {std::nullopt, "cannot read " + file_name + ": " + reason};
  auto model = read_rule_model(file_name);
  if (!model) return {std::nullopt, "cannot read " + file_name};
  return {std::move(model), {}};
}

std::string finding_line(const std::string& file_name, const Finding& finding) {
  return file_name + ":" + std::to_string(finding.line) + ": " +
         (finding.error ? "error: " : "warning: ") + cp437_to_utf8(finding.message);
}

// The ordered JSON type keeps the keys in the order written here instead of sorting them by name.
nlohmann::ordered_json finding_json(const std::string& file_name, const Finding& finding) {
  return {{"file", file_name},
          {"line", finding.line},
          {"severity", finding.error ? "error" : "warning"},
          {"message", cp437_to_utf8(finding.message)}};
}

// The model of the rule file and, with an answers file, the certainties of
// its consultation; false after saying on messages why not.
struct Network {
  RuleModel model;
  std::optional<NodeCertainties> certainties;
  // Any other value means that the message has already been written and the model must not be
  // shown.
  int status = tool_succeeded;
};

Network network_of(const NetworkOptions& options, std::ostream& messages,
                   const std::string& command) {
  Network network;
  // Moves the network out after setting its status, so each use must return at once; network is
  // not to be touched afterwards.
  auto fail = [&](int status, const std::string& message) {
    messages << "voq " << command << ": " << cp437_to_utf8(message) << "\n";
    network.status = status;
    return std::move(network);
  };
  ModelReading reading = model_reading(options.rules_file);
  if (!reading.model) return fail(tool_usage_error, reading.error);
  network.model = std::move(*reading.model);
  // graph and tree give up on a partly loaded rule set, whereas check_files passes such a model on
  // to check_rule_model.
  if (network.model.malformed)
    return fail(tool_found_error, stopped_load_text(options.rules_file, *network.model.malformed));
  // Without an answers file no consultation runs and certainties stays empty, which certainties_of
  // turns into a null pointer.
  if (options.answers_file.empty()) return network;
  if (std::string reason = unreadable_reason(options.answers_file); !reason.empty())
    return fail(tool_usage_error, "cannot read " + options.answers_file + ": " + reason);
  CertaintiesReading certainties =
      consultation_certainties(options.rules_file, options.answers_file, network.model);
  // Both files could be opened by now, so a consultation that fails gives status 1, not the 2 of
  // an unreadable file.
  if (!certainties.certainties) return fail(tool_found_error, certainties.error);
  network.certainties = std::move(certainties.certainties);
  return network;
}

// The pointer leads into network, so the network must outlive its use.
const NodeCertainties* certainties_of(const Network& network) {
  return network.certainties ? &*network.certainties : nullptr;
}

// Runs a command; a rule set too large for memory ends it with a message.
template <class Run>
int without_abort(std::ostream& messages, std::string_view command, Run&& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    messages << "voq " << command << ": not enough memory\n";
    return tool_found_error;
  }
}

TreeLines tree_lines(LinesChoice choice) {
  if (choice == LinesChoice::box_drawing) return TreeLines::box_drawing;
  if (choice == LinesChoice::ascii) return TreeLines::ascii;
  // The locale is consulted only when no explicit choice was made, since terminal_tree_lines also
  // sets the character locale of the process.
  return terminal_tree_lines();
}

int check_files(const CheckOptions& options, std::ostream& out, std::ostream& messages) {
  int status = tool_succeeded;
  // Findings of all files are gathered here and written once at the end, so the output is one
  // array, and an empty one when nothing was found.
  auto findings_json = nlohmann::ordered_json::array();
  for (const std::string& file_name : options.files) {
    const ModelReading reading = model_reading(file_name);
    if (!reading.model) {
      messages << "voq check: " << reading.error << "\n";
      // An unreadable file outranks any finding and the status stays 2 from here on, while the
      // remaining files are still checked.
      status = tool_usage_error;
      continue;
    }
    for (const Finding& finding : check_rule_model(*reading.model)) {
      // Raises the status only from 0 to 1, so it cannot hide a 2. A file with an error, an
      // unreadable one and another with an error give 1, 2, 2.
      if (finding.error && status == tool_succeeded) status = tool_found_error;
      if (options.json)
        findings_json.push_back(finding_json(file_name, finding));
      else
        out << finding_line(file_name, finding) << "\n";
    }
  }
  // A file name need not be UTF-8; its other bytes are shown replaced.
  if (options.json)
    out << findings_json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return status;
}

}  // namespace

int check_command(const CheckOptions& options, std::ostream& out, std::ostream& messages) {
  return without_abort(messages, "check", [&] { return check_files(options, out, messages); });
}

int graph_command(const NetworkOptions& options, std::ostream& out, std::ostream& messages) {
  return without_abort(messages, "graph", [&] {
    const Network network = network_of(options, messages, "graph");
    // network_of has already said why on messages, so nothing goes to out.
    if (network.status != tool_succeeded) return network.status;
    out << graph_dot(network.model, certainties_of(network));
    return tool_succeeded;
  });
}

int tree_command(const NetworkOptions& options, std::ostream& out, std::ostream& messages) {
  return without_abort(messages, "tree", [&] {
    const Network network = network_of(options, messages, "tree");
    if (network.status != tool_succeeded) return network.status;
    // The whole tree is built as one string before it is written, so running out of memory while
    // building it leaves no partial tree on out.
    out << rule_tree(network.model, tree_lines(options.lines), certainties_of(network));
    return tool_succeeded;
  });
}

}  // namespace voq
