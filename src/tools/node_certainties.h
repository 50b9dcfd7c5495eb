// The certainty of every node in one consultation, for the graph and the tree.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/answers_file.h"
#include "tools/rule_model.h"

namespace voq {

// Node text (code page 437) to its certainty; a node that got none, or that
// the consultation never reached, is absent.
using NodeCertainties = std::map<std::string, double, std::less<>>;

struct CertaintiesReading {
  std::optional<NodeCertainties> certainties;
  std::string error;  // without certainties: why the consultation could not run or ended early
};

// Runs the consultation of the rule file with the answers file, asking
// nothing (an open question is an error), then takes the certainty of each
// node of the model from the engine itself, evaluating it on the answers the
// consultation recorded and no others: the numbers are the engine's own, and
// a node that needs an answer the consultation never got has no certainty.
CertaintiesReading consultation_certainties(const std::string& rules_file,
                                            const std::string& answers_file,
                                            const RuleModel& model);

class KnowledgeBase;

// The same for a rule set already loaded into kb and answers already read;
// answers_name names them in messages. The knowledge base is used up: its
// consultation tables are left filled and the implications of its nodes gone.
CertaintiesReading consultation_certainties(KnowledgeBase& kb, const AnswersFile& answers,
                                            const std::string& answers_name,
                                            const RuleModel& model);

}  // namespace voq
