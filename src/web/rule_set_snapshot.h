// The rule set that a server consults, as its rule file was when the server
// started: each request loads a knowledge base of its own from a private
// copy of the file's bytes, consults in its tables and drops it. An edit of
// the file therefore never changes a running server halfway through a
// consultation, and concurrent requests share nothing.
#pragma once
#include <memory>
#include <string>

#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "tools/rule_model.h"

namespace voq {

class RuleSetSnapshot {
 public:
  // Reads the rule file and loads it once; load() tells how that went.
  explicit RuleSetSnapshot(const std::string& rules_file);
  ~RuleSetSnapshot();
  RuleSetSnapshot(const RuleSetSnapshot&) = delete;
  RuleSetSnapshot& operator=(const RuleSetSnapshot&) = delete;

  // False when the rule file could not be read, or its copy not be made.
  bool readable() const { return !copy_.empty(); }
  const LoadResult& load() const { return load_; }
  // The rule set as the tools see it.
  const RuleModel& model() const { return model_; }

  // A knowledge base with the rule set, loaded anew.
  std::unique_ptr<KnowledgeBase> loaded() const;

 private:
  std::string copy_;  // the private copy's file name; empty when there is none
  LoadResult load_;
  RuleModel model_;
};

}  // namespace voq
