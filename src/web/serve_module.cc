// Finding and loading the web server's module.
#include "web/serve_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "shell/help_file.h"

namespace voq {
namespace {

// Beside the program first, then where an installation puts it: paths of
// the program's own, never searched for elsewhere.
void* load_module(std::string& reason) {
  const std::filesystem::path folder = running_program().parent_path();
  for (const std::filesystem::path& candidate :
       {folder / serve_module_name, folder / VOQ_MODULE_FROM_BINARY / serve_module_name}) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error)) continue;
    if (void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    reason = dlerror();
    return nullptr;
  }
  reason = std::string("no ") + serve_module_name + " beside the program or in " +
           (folder / VOQ_MODULE_FROM_BINARY).lexically_normal().string();
  return nullptr;
}

}  // namespace

int serve_through_module(const ServeOptions& options, std::ostream& out, std::ostream& messages) {
  std::string reason;
  void* const module = load_module(reason);
  const auto entry =
      module ? reinterpret_cast<ServeEntry>(dlsym(module, serve_entry_name)) : nullptr;
  if (!entry) {
    if (module) reason = std::string(serve_module_name) + " has no " + serve_entry_name;
    messages << "voq: the web server cannot be loaded: " << reason << "\n";
    return serve_failed;
  }
  return entry(options, out, messages);
}

}  // namespace voq
