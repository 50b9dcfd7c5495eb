// Starting programs through posix_spawnp, which reports a program that could
// not be started as a failure of the call itself.
#include "process/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace voq {
namespace {

// The pointers lead into the strings of arguments, which must therefore outlive the result and
// stay unchanged. The null at the end marks where the list stops: two arguments give three
// pointers.
std::vector<char*> argument_vector(std::vector<std::string>& arguments) {
  std::vector<char*> vector;
  for (auto& argument : arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  return vector;
}

class SpawnActions {
 public:
  explicit SpawnActions(const ChildSetUp& set_up) {
    posix_spawn_file_actions_init(&actions_);
    // The child carries these out in the order added, so a later one sees what an earlier one
    // replaced. With output 2 and error 5, standard output gets the old standard error before 5
    // takes its place.
    redirect(set_up.input, STDIN_FILENO);
    redirect(set_up.output, STDOUT_FILENO);
    redirect(set_up.error, STDERR_FILENO);
    if (!set_up.directory.empty())
      posix_spawn_file_actions_addchdir_np(&actions_, set_up.directory.c_str());
  }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  // A copy would destroy the same actions twice.
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  void redirect(int from, int to) {
    // A duplicate made by dup2 stays open across exec even when from is close-on-exec.
    if (from >= 0) posix_spawn_file_actions_adddup2(&actions_, from, to);
  }
  posix_spawn_file_actions_t actions_;
};

// Signals that we ignore while waiting would otherwise stay ignored in the
// program, and a blocked signal would stay blocked.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t keyboard_signals;
    sigemptyset(&keyboard_signals);
    sigaddset(&keyboard_signals, SIGINT);
    sigaddset(&keyboard_signals, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes_, &keyboard_signals);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    // Without these flags both signal sets above would be ignored.
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

std::optional<pid_t> start_program(const std::vector<std::string>& arguments,
                                   const ChildSetUp& set_up) {
  if (arguments.empty()) return std::nullopt;
  // The argument list takes pointers to non-const char, hence copies, which live until the call
  // returns.
  std::vector<std::string> copies = arguments;
  const std::vector<char*> vector = argument_vector(copies);
  const SpawnActions actions(set_up);
  const SpawnAttributes attributes;
  pid_t child = 0;
  // The error comes back as the result, and child holds a process id only when that is 0.
  if (posix_spawnp(&child, vector[0], actions.get(), attributes.get(), vector.data(), environ) != 0)
    return std::nullopt;
  return child;
}

std::optional<int> wait_for_exit(pid_t child, rusage* usage) {
  int status = 0;
  while (wait4(child, &status, 0, usage) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // A program killed by signal 9 gives empty, not a number made from the signal.
  if (!WIFEXITED(status)) return std::nullopt;
  // Only the low eight bits arrive, so exit(256) reads as 0.
  return WEXITSTATUS(status);
}

}  // namespace voq
