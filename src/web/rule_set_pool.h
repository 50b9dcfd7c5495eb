// The rule set that a server consults, loaded once per request that runs at
// the same time: a consultation works in the tables of its knowledge base,
// so each concurrent request borrows one of its own. All of them are loaded
// from the bytes the rule file held at start-up, so an edit of the file does
// not change a running server halfway through a consultation.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kb/knowledge_base.h"
#include "kb/rule_file.h"

namespace voq {

class RuleSetPool {
 public:
  // Reads the rule file and loads the first knowledge base; load() tells how
  // that went. Nothing is served from a pool whose load did not succeed.
  explicit RuleSetPool(const std::string& rules_file);
  ~RuleSetPool();
  RuleSetPool(const RuleSetPool&) = delete;
  RuleSetPool& operator=(const RuleSetPool&) = delete;

  const LoadResult& load() const { return load_; }
  // False when the rule file could not be read at all.
  bool readable() const { return !snapshot_.empty(); }

  // A knowledge base with the rule set, given back to the pool when the
  // handle goes.
  class Borrowed {
   public:
    Borrowed(RuleSetPool& pool, std::unique_ptr<KnowledgeBase> kb)
        : pool_(pool), kb_(std::move(kb)) {}
    ~Borrowed() { pool_.give_back(std::move(kb_)); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    KnowledgeBase& operator*() const { return *kb_; }

   private:
    RuleSetPool& pool_;
    std::unique_ptr<KnowledgeBase> kb_;
  };
  Borrowed borrow();

 private:
  std::unique_ptr<KnowledgeBase> loaded() const;
  void give_back(std::unique_ptr<KnowledgeBase> kb);

  std::string snapshot_;  // a private copy of the rule file; empty when it could not be read
  LoadResult load_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<KnowledgeBase>> idle_;
};

}  // namespace voq
