// The entry of the web server's module (web/serve_module.h).
#include "web/serve_module.h"
#include "web/server.h"

extern "C" int voq_serve_command(const voq::ServeOptions& options, std::ostream& out,
                                 std::ostream& messages) {
  return voq::serve_command(options, out, messages);
}

// The entry as the program takes it.
static_assert(sizeof(&voq_serve_command) == sizeof(voq::ServeEntry));
