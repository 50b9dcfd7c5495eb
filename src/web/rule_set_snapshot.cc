// The rule file's bytes at start-up, in a private copy.
#include "web/rule_set_snapshot.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "files/files.h"

namespace voq {
namespace {

std::optional<std::string> file_bytes(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return std::nullopt;
  return read_bytes(name);
}

// A copy of the bytes in a new file of the temporary folder that only this
// user can read; empty when none can be made.
std::string private_copy(const std::string& bytes) {
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error);
  if (error) return {};
  std::string name = (folder / "voq-serve-XXXXXX").string();
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return {};
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  if (close(descriptor) != 0 || written != bytes.size()) {
    std::remove(name.c_str());
    return {};
  }
  return name;
}

}  // namespace

RuleSetSnapshot::RuleSetSnapshot(const std::string& rules_file) {
  const auto bytes = file_bytes(rules_file);
  if (!bytes) return;
  copy_ = private_copy(*bytes);
  if (copy_.empty()) return;
  KnowledgeBase kb;
  load_ = load_tables(kb, copy_);
  model_ = rule_model_of(kb);
}

RuleSetSnapshot::~RuleSetSnapshot() {
  if (!copy_.empty()) std::remove(copy_.c_str());
}

std::unique_ptr<KnowledgeBase> RuleSetSnapshot::loaded() const {
  auto kb = std::make_unique<KnowledgeBase>();
  load_tables(*kb, copy_);
  return kb;
}

}  // namespace voq
