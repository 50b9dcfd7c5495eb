// The findings of `voq check`: mistakes in a rule set that a consultation
// would meet in silence, each with the line of the rule file it is on.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tools/rule_model.h"

namespace voq {

struct Finding {
  std::size_t line = 0;  // counted from 1
  bool error = true;     // false: a warning
  std::string message;   // code page 437, texts quoted as in a rule file
};

// Every finding, ordered by line (findings of one line in the order found).
std::vector<Finding> check_rule_model(const RuleModel& model);

}  // namespace voq
