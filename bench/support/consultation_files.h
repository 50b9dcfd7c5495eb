// What the benchmarks that run the voq program share: the rule file and
// answers file of a generated rule set, and one measured run of the program.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kb/knowledge_base.h"

namespace voq {

// Writes NAME.rul from kb into the folder, then consults it once here with
// the scripted answers and writes NAME.answers with exactly the questions
// asked. kb keeps what the consultation left (infer_summary and the rest).
void write_consultation_files(KnowledgeBase& kb, const std::filesystem::path& folder,
                              std::string_view name);

struct MeasuredRun {
  double seconds = 0;
  long peak_megabytes = 0;
  int status = -1;  // -1: it did not start or did not end by itself
};

// Runs the program with /dev/null as its input and output; its errors stay ours.
MeasuredRun run_measured(const std::vector<std::string>& arguments);

}  // namespace voq
