// voq serve through the module that holds the web server, so that the
// program itself starts without the HTTP library and what that brings in.
// The module lies beside the program where it is built, and in the modules
// folder of an installation.
#pragma once
#include <iosfwd>

#include "web/server.h"

namespace voq {

// What the module exports, and under which name.
using ServeEntry = int (*)(const ServeOptions& options, std::ostream& out, std::ostream& messages);
inline constexpr char serve_entry_name[] = "voq_serve_command";
inline constexpr char serve_module_name[] = "voq-serve.so";

// serve_command run from the module; serve_failed, with the loader's reason
// in messages, when the module cannot be found or loaded.
int serve_through_module(const ServeOptions& options, std::ostream& out, std::ostream& messages);

}  // namespace voq
