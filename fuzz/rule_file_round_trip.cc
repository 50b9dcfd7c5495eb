// Rule files: any bytes load without a fault, and what a load keeps saves to
// a file that loads back whole and saves to the same bytes again.
#include <cstdint>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "screen/plain_console.h"

namespace voq::fuzz {
namespace {

// Loads the bytes as a rule file; the narrowest door the knowledge base has.
LoadResult load_bytes(KnowledgeBase& kb, std::string_view bytes) {
  put_file("in.rul", bytes);
  return load_tables(kb, "in.rul");
}

// Saves the tables and gives the bytes written.
std::string save_bytes(const KnowledgeBase& kb, const std::string& name) {
  std::istringstream no_keys;
  std::ostringstream shown;
  PlainConsole console(no_keys, shown, false);
  if (!save_tables(kb, console, name)) finding("a save failed");
  return file_bytes(name);
}

}  // namespace
}  // namespace voq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace voq;
  using namespace voq::fuzz;
  enter_scratch_folder();
  KnowledgeBase first;
  load_bytes(first, {reinterpret_cast<const char*>(data), size});
  const std::string saved = save_bytes(first, "first.rul");
  KnowledgeBase second;
  const LoadResult reload = load_bytes(second, saved);
  if (!saved.empty() && !reload.loaded()) finding("a saved file does not load back whole");
  if (save_bytes(second, "second.rul") != saved) finding("the second save differs from the first");
  return 0;
}
