// Running dot: its three standard streams are served by one poll loop, so
// neither side waits for the other whatever dot writes and when.
#include "web/graph_picture.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

namespace voq {
namespace {

using Clock = std::chrono::steady_clock;

// What dot says on its standard error is kept up to this, for the message.
constexpr std::size_t longest_complaint = 4096;

// A file descriptor that closes itself.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
  }
  Descriptor& operator=(Descriptor&& other) noexcept {
    close();
    descriptor_ = other.descriptor_;
    other.descriptor_ = -1;
    return *this;
  }
  int get() const { return descriptor_; }
  bool is_open() const { return descriptor_ >= 0; }
  void close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
  }

 private:
  int descriptor_ = -1;
};

// Both ends close on exec, so a program that another thread starts at the
// same time holds none of them open. The input is a socket rather than a
// pipe: a write after dot has gone then fails instead of raising SIGPIPE.
struct Channel {
  Descriptor ours, theirs;
};
bool open_input(Channel& channel) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  channel.ours = Descriptor(ends[0]);
  channel.theirs = Descriptor(ends[1]);
  shutdown(ends[0], SHUT_RD);
  return fcntl(ends[0], F_SETFL, O_NONBLOCK) == 0;
}
bool open_output(Channel& channel) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  channel.ours = Descriptor(ends[0]);
  channel.theirs = Descriptor(ends[1]);
  return fcntl(ends[0], F_SETFL, O_NONBLOCK) == 0;
}

// dot with the child ends as its standard streams, every signal unblocked
// and SIGPIPE at its default, whatever the server's threads have set.
std::optional<pid_t> start_dot(const Channel& input, const Channel& output, const Channel& error,
                               int& reason) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.theirs.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.theirs.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, error.theirs.get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char program[] = "dot", format[] = "-Tsvg";
  char* arguments[] = {program, format, nullptr};
  pid_t child = 0;
  reason = posix_spawnp(&child, program, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (reason != 0) return std::nullopt;
  return child;
}

// Appends what the descriptor has; closes it at its end.
void take_available(Descriptor& from, std::string& into) {
  std::array<char, 65536> buffer;
  while (true) {
    const ssize_t count = read(from.get(), buffer.data(), buffer.size());
    if (count > 0) {
      into.append(buffer.data(), static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count == 0 || errno != EAGAIN) from.close();
    return;
  }
}

// Sends what the socket takes now; closes it when all is sent or dot stops
// reading.
void give_available(Descriptor& to, std::string_view& rest) {
  while (!rest.empty()) {
    const ssize_t count = send(to.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    if (count > 0) {
      rest.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) return;
    break;
  }
  to.close();
}

struct Streams {
  Descriptor input, output, error;
  std::string_view rest;
  std::string svg, complaint;
};

// Serves the streams until dot closes its output and error, the time is up
// or the output too large; the failure, or empty.
std::string exchange(Streams& streams, const PictureBounds& bounds) {
  const auto deadline = Clock::now() + bounds.longest_run;
  while (streams.output.is_open() || streams.error.is_open()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      return "dot took longer than " + std::to_string(bounds.longest_run.count()) + " ms";
    pollfd watched[3] = {{streams.input.get(), POLLOUT, 0},
                         {streams.output.get(), POLLIN, 0},
                         {streams.error.get(), POLLIN, 0}};
    if (poll(watched, 3, static_cast<int>(left)) < 0 && errno != EINTR)
      return std::string("waiting for dot failed: ") + std::strerror(errno);
    if (watched[0].revents) give_available(streams.input, streams.rest);
    if (watched[1].revents) take_available(streams.output, streams.svg);
    if (watched[2].revents) take_available(streams.error, streams.complaint);
    if (streams.svg.size() > bounds.largest_output)
      return "the picture is larger than " + std::to_string(bounds.largest_output) + " bytes";
    if (streams.complaint.size() > longest_complaint) streams.complaint.resize(longest_complaint);
  }
  return {};
}

int exit_status_of(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

std::string first_line(std::string_view text) {
  const std::size_t end = text.find('\n');
  return std::string(text.substr(0, end));
}

// The failure of a run that ended on its own, or empty.
std::string ending_failure(int status, std::string_view complaint) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  std::string failure = WIFSIGNALED(status)
                            ? "dot was ended by signal " + std::to_string(WTERMSIG(status))
                            : "dot failed";
  if (WIFEXITED(status)) failure += " with exit status " + std::to_string(WEXITSTATUS(status));
  if (!complaint.empty()) failure += ": " + first_line(complaint);
  return failure;
}

// As many dot runs at once as the machine has processors; the pictures
// kept take no more than this.
std::ptrdiff_t runs_at_once() {
  return std::clamp<std::ptrdiff_t>(std::thread::hardware_concurrency(), 1, 64);
}
constexpr std::size_t most_kept_bytes = 32 * 1024 * 1024;
constexpr std::size_t most_kept_pictures = 64;

}  // namespace

PictureDrawer::PictureDrawer(const PictureBounds& bounds)
    : bounds_(bounds), turns_(runs_at_once()) {}

Picture PictureDrawer::picture(std::string_view dot_text) {
  if (auto svg = kept_picture(dot_text)) return {std::move(svg), {}};
  if (!turns_.try_acquire_for(bounds_.longest_run))
    return {std::nullopt, "too many pictures are being drawn at once"};
  Picture drawn = svg_picture(dot_text, bounds_);
  turns_.release();
  if (drawn.svg) keep(dot_text, *drawn.svg);
  return drawn;
}

std::optional<std::string> PictureDrawer::kept_picture(std::string_view dot_text) {
  const std::lock_guard lock(kept_mutex_);
  for (const auto& [text, svg] : kept_)
    if (text == dot_text) return svg;
  return std::nullopt;
}

void PictureDrawer::keep(std::string_view dot_text, const std::string& svg) {
  const std::size_t bytes = dot_text.size() + svg.size();
  if (bytes > most_kept_bytes) return;
  const std::lock_guard lock(kept_mutex_);
  kept_.emplace_back(dot_text, svg);
  kept_bytes_ += bytes;
  while (kept_bytes_ > most_kept_bytes || kept_.size() > most_kept_pictures) {
    kept_bytes_ -= kept_.front().first.size() + kept_.front().second.size();
    kept_.pop_front();
  }
}

Picture svg_picture(std::string_view dot_text, const PictureBounds& bounds) {
  Channel input, output, error;
  if (!open_input(input) || !open_output(output) || !open_output(error))
    return {std::nullopt, std::string("dot cannot be started: ") + std::strerror(errno)};
  int reason = 0;
  const auto child = start_dot(input, output, error, reason);
  if (!child) {
    if (reason == ENOENT) return {std::nullopt, "Graphviz's dot is not installed (not on PATH)"};
    return {std::nullopt, std::string("dot cannot be started: ") + std::strerror(reason)};
  }
  Streams streams{
      std::move(input.ours), std::move(output.ours), std::move(error.ours), dot_text, {}, {}};
  input.theirs.close();
  output.theirs.close();
  error.theirs.close();
  std::string failure = exchange(streams, bounds);
  if (!failure.empty()) kill(*child, SIGKILL);
  const int status = exit_status_of(*child);
  if (failure.empty()) failure = ending_failure(status, streams.complaint);
  if (!failure.empty()) return {std::nullopt, failure};
  return {std::move(streams.svg), {}};
}

}  // namespace voq
