// The rule network of a finished consultation as the results page shows it:
// the indented tree with every node's certainty, and the picture that dot
// draws of the same network when it can.
#pragma once
#include <string>

#include "kb/knowledge_base.h"
#include "shell/answers_file.h"
#include "tools/rule_model.h"
#include "web/graph_picture.h"

namespace voq {

struct ConsultationNetwork {
  std::string tree;                 // UTF-8, with box-drawing branches
  std::string certainties_failure;  // code page 437: why the tree has no certainties, or empty
  Picture picture;
  std::string description;  // the picture in words, for those who cannot see it
};

// The network of the model with the certainties of the consultation on these
// answers, worked out in kb, a knowledge base of the rule set of its own that
// this uses up.
ConsultationNetwork consultation_network(KnowledgeBase& kb, const RuleModel& model,
                                         const AnswersFile& answers, PictureDrawer& drawer);

}  // namespace voq
