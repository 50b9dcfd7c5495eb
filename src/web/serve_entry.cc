// The entry of the web server's module (web/serve_module.h).
#include "web/serve_module.h"

#include <type_traits>

#include "web/server.h"

extern "C" int voq_serve_command(const voq::ServeOptions& options, std::ostream& out,
                                 std::ostream& messages) {
  return voq::serve_command(options, out, messages);
}

// The entry is of the type the program takes it as.
static_assert(std::is_same_v<decltype(&voq_serve_command), voq::ServeEntry>);
