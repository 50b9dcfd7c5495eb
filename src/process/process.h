// Starting another program and waiting for it: the one way this system and its
// tests and benchmarks start a program.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace voq {

// What a started program gets: its standard streams (-1 keeps ours) and the
// folder it starts in (empty keeps ours).
struct ChildSetUp {
  int input = -1;
  int output = -1;
  int error = -1;
  std::string directory;
};

// Starts the program arguments[0], looked up in PATH, with the arguments as
// they stand (no shell reads them). SIGINT and SIGQUIT are at their defaults
// in it and no signal is blocked, whatever this process does with them. Empty
// when it cannot be started: no such program, not executable, no folder.
std::optional<pid_t> start_program(const std::vector<std::string>& arguments,
                                   const ChildSetUp& set_up = {});

// Waits for the program to end, through interrupted waits. Its exit status;
// empty when a signal ended it or it cannot be waited for. With usage given,
// the resources it used are stored there.
std::optional<int> wait_for_exit(pid_t child, rusage* usage = nullptr);

}  // namespace voq
