// `voq serve`: a consultation of one rule set in the web browser. The server
// keeps no session: every request carries the answers given so far, and the
// consultation is replayed from the start up to the first question without
// an answer. Any number of servers with the same rule file serve the same
// users, and a restart loses nothing.
#pragma once
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "web/rule_set_snapshot.h"

namespace httplib {
class Server;
}

namespace voq {

struct ServeOptions {
  std::string rules_file;
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: a free port, which the start-up line names
};

// Exit statuses: 0 stopped by Ctrl-C or SIGTERM, 1 the rule file stops at a
// malformed line or the address cannot be listened on, 2 a missing file or
// wrong arguments.
constexpr int serve_stopped = 0;
constexpr int serve_failed = 1;
constexpr int serve_usage_error = 2;

// Serves until Ctrl-C or SIGTERM. The address goes to out as a URL once the
// server listens; messages go to messages.
int serve_command(const ServeOptions& options, std::ostream& out, std::ostream& messages);

// The site on a server of its own: what serve_command runs, and what tests
// start on a free port of the loopback address and stop again.
class ConsultationServer {
 public:
  ConsultationServer(const RuleSetSnapshot& rules, std::string name);
  ~ConsultationServer();
  ConsultationServer(const ConsultationServer&) = delete;
  ConsultationServer& operator=(const ConsultationServer&) = delete;

  // Binds the address (port 0: a free one); the port bound, or empty with
  // the reason in error.
  std::optional<int> bind(const std::string& host, int port, std::string& error);
  // Serves until stop; false when it could not.
  bool run();
  // Ends run from any thread, also one that is about to start.
  void stop();

 private:
  std::unique_ptr<httplib::Server> server_;
  int listening_socket_ = -1;
};

}  // namespace voq
