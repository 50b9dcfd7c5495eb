// The command line of `voq check`, `voq graph` and `voq tree`.
#pragma once
#include <CLI/CLI.hpp>
#include <functional>

namespace voq {

// Adds the three subcommands to the program's command line; the one given
// replaces program in its parse callback.
void add_tool_commands(CLI::App& app, std::function<int()>& program);

}  // namespace voq
