// Knowledge bases for concurrent requests.
#include "web/rule_set_pool.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace voq {
namespace {

// Copies the rule file's bytes to a temporary file once, at construction, and loads knowledge
// bases from that copy alone. borrow() hands out an idle one or loads another, and the handle's
// destructor returns it through give_back(). Handles keep a reference to the pool, so it must
// outlive them.
std::optional<std::string> file_bytes(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return std::nullopt;
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

// A copy of the bytes in a new file of the temporary folder that only this
// user can read; empty when none can be made.
std::string private_copy(const std::string& bytes) {
  std::string name = (std::filesystem::temp_directory_path() / "voq-serve-XXXXXX").string();
  // mkstemp fills in the six X in place, so name is the real file name afterwards.
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return {};
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  // close can report a late write error; then, or when the loop broke off early, the partial file
  // is removed.
  if (close(descriptor) != 0 || written != bytes.size()) {
    std::remove(name.c_str());
    return {};
  }
  return name;
}

}  // namespace

RuleSetPool::RuleSetPool(const std::string& rules_file) {
  const auto bytes = file_bytes(rules_file);
  if (!bytes) return;
  snapshot_ = private_copy(*bytes);
  if (snapshot_.empty()) return;
  auto first = std::make_unique<KnowledgeBase>();
  load_ = load_tables(*first, snapshot_);
  idle_.push_back(std::move(first));
}

RuleSetPool::~RuleSetPool() {
  if (!snapshot_.empty()) std::remove(snapshot_.c_str());
}

RuleSetPool::Borrowed RuleSetPool::borrow() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto kb = std::move(idle_.back());
      idle_.pop_back();
      return Borrowed(*this, std::move(kb));
    }
  }
  // The lock is already released here, so loading does not hold up other requests.
  return Borrowed(*this, loaded());
}

std::unique_ptr<KnowledgeBase> RuleSetPool::loaded() const {
  auto kb = std::make_unique<KnowledgeBase>();
  load_tables(*kb, snapshot_);
  return kb;
}

void RuleSetPool::give_back(std::unique_ptr<KnowledgeBase> kb) {
  std::lock_guard lock(mutex_);
  // Returned knowledge bases stay until the pool goes, so their number follows the peak of
  // simultaneous borrows.
  idle_.push_back(std::move(kb));
}

}  // namespace voq
