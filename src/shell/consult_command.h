// Consultations without the screen: `voq consult` runs a rule set with the
// answers of a file (asking only what the file leaves open), and `voq test`
// runs every case of a folder against its expected results.
#pragma once
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "kb/knowledge_base.h"
#include "shell/batch_console.h"

namespace voq {

class EvaluationObserver;
class ImplicationNetwork;

struct ConsultOptions {
  std::string rules_file;
  std::string answers_file;  // empty: every question is asked
  std::string record_file;   // empty: nothing recorded
  std::string expect_file;   // empty: nothing compared
  bool json = false;
  bool explain = false;  // after the results, how each certainty came about
  // The process ends right after the command: what it read is left for the
  // operating system to take back, which is far quicker than freeing a large
  // rule set fact by fact. Off where one process runs many consultations.
  bool left_to_exit = false;
};

// Exit statuses of the two commands.
constexpr int consult_succeeded = 0;
constexpr int consult_failed = 1;       // a malformed rule file, a stopped or refused consultation
constexpr int consult_usage_error = 2;  // a missing file or wrong arguments
constexpr int consult_unanswered = 4;   // the input ended at an open question
constexpr int consult_differs = 5;      // the results are not the expected ones

// How a consultation on prepared answers ended.
struct ConsultationEnd {
  enum class Reason { finished, unanswered, refused, stopped };
  Reason reason = Reason::finished;
  std::string subject;    // unanswered, refused: the subject of that question
  PreparedAnswer answer;  // refused: the answer the question refused
  std::string message;    // stopped: why the rule set could not be evaluated
};

// Runs the loaded rule set as the shell's Run does, without its screens: the
// consultation tables and formula stacks are emptied first, and the answers
// come from the console. The run ends early at a question that neither the
// prepared answers nor the console's input answer, at a prepared answer that
// its question refuses, or where the rule set cannot be evaluated. The
// results, the answers and the trace stay in the tables. The observer, when
// given, is told every step of the evaluation.
ConsultationEnd consult_prepared(KnowledgeBase& kb, BatchConsole& console,
                                 EvaluationObserver* observer = nullptr);
// The same over a network compiled from the knowledge base that the caller
// made and keeps (infer/consultation.h).
ConsultationEnd consult_prepared(KnowledgeBase& kb, BatchConsole& console,
                                 ImplicationNetwork& network,
                                 EvaluationObserver* observer = nullptr);

// The --json document of a consultation that ran on the knowledge base: the
// results, the answers used in the order asked, and the infer_summary trace.
std::string consultation_json(const KnowledgeBase& kb,
                              const std::vector<std::pair<std::string, std::string>>& answers_used);

// Runs the consultation; results (or the JSON document) go to out, messages
// and the dialogue of open questions to messages, typed answers come from in.
int consult_command(const ConsultOptions& options, std::istream& in, std::ostream& out,
                    std::ostream& messages);

// Runs NAME.rul with NAME.answers against NAME.expect for every such triple
// in the folder, in name order; a line per case ("skip NAME: ..." for a
// NAME.rul without the other two), then "N passed, N failed" and the number
// skipped, if any. A folder without a case is a usage error.
int test_command(const std::string& folder, std::ostream& out, std::ostream& messages);

}  // namespace voq
