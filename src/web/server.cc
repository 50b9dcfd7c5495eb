// The HTTP side of the consultation pages: routes, request fields, bounds,
// status codes, and the process that serves until it is told to stop.
#include "web/server.h"

#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>
#include <variant>

#include "shell/file_commands.h"
#include "shell/file_error.h"
#include "text/cp437.h"
#include "web/answers_state.h"
#include "web/consultation_network.h"
#include "web/html.h"
#include "web/pages.h"
#include "web/replay.h"

namespace voq {
namespace {

// Each connection has a thread while it is open, and browsers keep theirs
// open between pages, so there are threads for many users at once and an
// idle connection is closed soon.
constexpr std::size_t worker_threads = 256;
constexpr time_t keep_alive_seconds = 2;
constexpr std::size_t keep_alive_requests = 100;
// Bodies past this are refused unread; the state itself is bounded lower.
constexpr std::size_t longest_body = 2 * 1024 * 1024;
constexpr int most_why_levels = 1000;

constexpr const char* html_type = "text/html; charset=utf-8";
constexpr const char* text_type = "text/plain; charset=utf-8";

struct Reply {
  int status = 200;
  std::string body;
  const char* content_type = html_type;
  std::string download_name;  // a file to save rather than a page to show
};

Reply bad_request(std::string_view message) {
  return {400, "Bad request: " + std::string(message) + "\n", text_type, {}};
}

// A field of the query or of a form body, multipart included; empty when it
// is absent. A field given twice is a fault of the request.
struct Field {
  std::optional<std::string> value;
  bool repeated = false;
};
Field field_of(const httplib::Request& request, const char* name) {
  const std::size_t files = request.files.count(name);
  const std::size_t params = request.get_param_value_count(name);
  if (files + params > 1) return {std::nullopt, true};
  if (files == 1) return {request.get_file_value(name).content, false};
  if (params == 1) return {request.get_param_value(name), false};
  return {};
}

// The fields of a consultation request, read and bounded.
struct ConsultRequest {
  AnswersFile answers;
  std::optional<std::string> subject;  // code page 437, with answer
  std::optional<std::string> answer;   // UTF-8 as typed
  int why = 0;
  std::string how;  // code page 437
};

std::optional<int> why_level(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int level = std::stoi(text);
  if (level > most_why_levels) return std::nullopt;
  return level;
}

// The request's fields, or the message of a bad request.
std::variant<ConsultRequest, std::string> consult_request(const httplib::Request& request) {
  ConsultRequest consult;
  Field fields[5];
  const char* names[5] = {field::answers, field::subject, field::answer, field::why, field::how};
  for (int index = 0; index < 5; ++index) {
    fields[index] = field_of(request, names[index]);
    if (fields[index].repeated) return "the field " + std::string(names[index]) + " is given twice";
  }
  auto state = read_state(fields[0].value.value_or(""));
  if (!state.answers) return state.error;
  consult.answers = std::move(*state.answers);
  if (fields[1].value.has_value() != fields[2].value.has_value())
    return std::string("an answer needs the subject it answers, and a subject its answer");
  if (fields[1].value) {
    consult.subject = cp437_text(*fields[1].value);
    if (!consult.subject || consult.subject->size() > longest_state)
      return std::string("the subject is not a question of this rule set");
    consult.answer = fields[2].value;
  }
  if (fields[3].value) {
    const auto level = why_level(*fields[3].value);
    if (!level) return "the why level is not a number from 0 to " + std::to_string(most_why_levels);
    consult.why = *level;
  }
  if (fields[4].value) {
    const auto how = cp437_text(*fields[4].value);
    if (!how || how->size() > longest_state)
      return std::string("the conclusion holds a character that is not valid here");
    consult.how = *how;
  }
  return consult;
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

// A whole consultation replayed from a request's answers, in a knowledge base
// of its own.
struct Replayed {
  std::unique_ptr<KnowledgeBase> kb;
  Replay replay;
};

class Site {
 public:
  Site(const RuleSetSnapshot& rules, std::string name) : rules_(rules), name_(std::move(name)) {}

  Reply start() const { return {200, start_page(name_), html_type, {}}; }
  Reply consult(const httplib::Request& request);
  Reply answers(const httplib::Request& request);
  Reply json(const httplib::Request& request);

 private:
  Reply page_of(KnowledgeBase& kb, const Replay& replay, int why, std::string_view how,
                std::string_view refusal = {});
  Reply answered(KnowledgeBase& kb, const ConsultRequest& request, const Replay& before);
  ConsultationNetwork network_of(const Replay& replay);
  ConsultationExplanation explanations_of(const Replay& replay);
  std::variant<Replayed, Reply> replayed_request(const httplib::Request& http_request);

  const RuleSetSnapshot& rules_;
  std::string name_;
  PictureDrawer drawer_;
};

// The answers that a replay used, as prepared answers for another one.
AnswersFile answers_of(const Replay& replay) {
  AnswersFile answers;
  for (const auto& [subject, answer] : replay.answers_used)
    answers.answers[subject_named(subject)].push_back(PreparedAnswer{answer, 0});
  return answers;
}

// Worked out in a knowledge base of its own, which the certainties use up.
ConsultationNetwork Site::network_of(const Replay& replay) {
  const auto kb = rules_.loaded();
  return consultation_network(*kb, rules_.model(), answers_of(replay), drawer_);
}

// The consultation once more, in a knowledge base of its own, with an
// observer: only a results page pays for the explanation.
ConsultationExplanation Site::explanations_of(const Replay& replay) {
  const auto kb = rules_.loaded();
  ExplanationBuilder builder;
  voq::replay(*kb, answers_of(replay), 0, &builder);
  return builder.take();
}

Reply Site::page_of(KnowledgeBase& kb, const Replay& replay, int why, std::string_view how,
                    std::string_view refusal) {
  using Reason = ConsultationEnd::Reason;
  if (replay.end.reason == Reason::stopped)
    return {200, stopped_page(name_, replay), html_type, {}};
  if (replay.end.reason == Reason::finished)
    return {200,
            results_page(name_, kb, replay, how, network_of(replay),
                         explanations_of(replay).hypotheses),
            html_type,
            {}};
  const int shown = std::min(why, static_cast<int>(replay.question.why.size()));
  return {200, question_page(name_, replay, shown, refusal), html_type, {}};
}

// The answer typed at the open question: the page after it, or the same
// question again, saying why, when the question refuses it.
Reply Site::answered(KnowledgeBase& kb, const ConsultRequest& request, const Replay& before) {
  const std::string& subject = *request.subject;
  if (before.end.reason != ConsultationEnd::Reason::unanswered ||
      before.question.subject != subject)
    return bad_request("the answer is for a question that is not being asked: \"" +
                       cp437_to_utf8(subject) + "\"");
  const auto answer = cp437_text(*request.answer);
  std::string refusal = "The answer \"" + *request.answer + "\" is refused by the question.";
  if (answer) {
    AnswersFile extended = request.answers;
    extended.answers.emplace(subject_named(subject), AnswerList{PreparedAnswer{*answer, 0}});
    const Replay after = replay(kb, extended, 0);
    const auto fault = state_fault(after, extended);
    if (!fault) return page_of(kb, after, 0, {});
    refusal = capitalised(*fault) + ".";
  }
  return page_of(kb, before, request.why, {}, refusal);
}

Reply Site::consult(const httplib::Request& http_request) {
  auto reading = consult_request(http_request);
  if (auto* message = std::get_if<std::string>(&reading)) return bad_request(*message);
  ConsultRequest& request = std::get<ConsultRequest>(reading);
  // "w" typed at a question asks why, as in the shell.
  if (request.answer == "w") {
    request.answer.reset();
    request.subject.reset();
    ++request.why;
  }
  const auto kb = rules_.loaded();
  const Replay before = replay(*kb, request.answers, request.why);
  if (const auto fault = state_fault(before, request.answers)) return bad_request(*fault);
  if (request.answer) return answered(*kb, request, before);
  return page_of(*kb, before, request.why, request.how);
}

// The request's answers replayed without a why walk; the reply to send
// instead when the request is malformed or its answers do not fit the rule set.
std::variant<Replayed, Reply> Site::replayed_request(const httplib::Request& http_request) {
  auto reading = consult_request(http_request);
  if (auto* message = std::get_if<std::string>(&reading)) return bad_request(*message);
  const ConsultRequest& request = std::get<ConsultRequest>(reading);
  Replayed replayed{rules_.loaded(), {}};
  replayed.replay = replay(*replayed.kb, request.answers, 0);
  if (const auto fault = state_fault(replayed.replay, request.answers)) return bad_request(*fault);
  return replayed;
}

Reply Site::answers(const httplib::Request& http_request) {
  auto reading = replayed_request(http_request);
  if (auto* reply = std::get_if<Reply>(&reading)) return std::move(*reply);
  const Replay& replayed = std::get<Replayed>(reading).replay;
  return {200, state_text(replayed.answers_used), text_type, name_ + ".answers"};
}

Reply Site::json(const httplib::Request& http_request) {
  auto reading = replayed_request(http_request);
  if (auto* reply = std::get_if<Reply>(&reading)) return std::move(*reply);
  const auto& [kb, replayed] = std::get<Replayed>(reading);
  using Reason = ConsultationEnd::Reason;
  if (replayed.end.reason == Reason::unanswered)
    return bad_request("the consultation is not finished: no answer for the question about \"" +
                       cp437_to_utf8(replayed.end.subject) + "\"");
  if (replayed.end.reason == Reason::stopped)
    return bad_request("the consultation stopped: " + cp437_to_utf8(replayed.end.message));
  return {200, consultation_json(*kb, replayed.answers_used), "application/json", {}};
}

void send(httplib::Response& response, const Reply& reply) {
  response.status = reply.status;
  if (!reply.download_name.empty())
    response.set_header("Content-Disposition",
                        "attachment; filename=\"" + escaped(reply.download_name) + "\"");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Cache-Control", "no-store");
  response.set_content(reply.body, reply.content_type);
}

const char* reason_of(int status) {
  constexpr std::pair<int, const char*> reasons[] = {
      {400, "Bad Request"},       {404, "Not Found"},    {405, "Method Not Allowed"},
      {413, "Payload Too Large"}, {414, "URI Too Long"}, {431, "Request Header Fields Too Large"}};
  for (const auto& [code, reason] : reasons)
    if (code == status) return reason;
  return status < 500 ? "Bad Request" : "Server Error";
}

// A status that the library set itself (no such page, a request too large
// or malformed) gets a short text too.
httplib::Server::HandlerResponse short_error(const httplib::Request&, httplib::Response& response) {
  if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
  response.set_content(std::to_string(response.status) + " " + reason_of(response.status) + "\n",
                       text_type);
  return httplib::Server::HandlerResponse::Handled;
}

void internal_error(const httplib::Request&, httplib::Response& response,
                    const std::exception_ptr&) {
  response.status = 500;
  response.set_content("500 Internal Server Error: the page could not be made\n", text_type);
}

void add_routes(httplib::Server& server, const std::shared_ptr<Site>& site) {
  using Handler = Reply (Site::*)(const httplib::Request&);
  const std::pair<const char*, Handler> forms[] = {
      {path::consult, &Site::consult}, {path::answers, &Site::answers}, {path::json, &Site::json}};
  for (const auto& [pattern, handler] : forms) {
    auto serve = [site, member = handler](const httplib::Request& request,
                                          httplib::Response& response) {
      send(response, ((*site).*member)(request));
    };
    server.Get(pattern, serve);
    server.Post(pattern, serve);
  }
  server.Get(path::start, [site](const httplib::Request&, httplib::Response& response) {
    send(response, site->start());
  });
}

std::string url_of(const std::string& host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

}  // namespace

ConsultationServer::ConsultationServer(const RuleSetSnapshot& rules, std::string name)
    : server_(std::make_unique<httplib::Server>()) {
  server_->new_task_queue = [] { return new httplib::ThreadPool(worker_threads); };
  server_->set_keep_alive_timeout(keep_alive_seconds);
  server_->set_keep_alive_max_count(keep_alive_requests);
  // A reply goes out in two writes, headers and body; without this the
  // second waits for the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  server_->set_payload_max_length(longest_body);
  server_->set_error_handler(httplib::Server::HandlerWithResponse(short_error));
  server_->set_exception_handler(internal_error);
  // Instead of the library's options: SO_REUSEADDR alone, so that a second
  // server on a port in use fails rather than sharing it unseen. The
  // socket is kept to lengthen its queue of waiting connections.
  server_->set_socket_options([this](int socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    listening_socket_ = socket;
  });
  add_routes(*server_, std::make_shared<Site>(rules, std::move(name)));
}

ConsultationServer::~ConsultationServer() = default;

std::optional<int> ConsultationServer::bind(const std::string& host, int port, std::string& error) {
  errno = 0;
  const int bound =
      port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    error = "cannot listen on " + url_of(host, port) +
            (errno ? ": " + std::string(std::strerror(errno)) : "");
    return std::nullopt;
  }
  // The library listens with a queue of five; a burst of new connections
  // beyond it would wait for the client's retry. Listening again on the
  // same socket only lengthens the queue.
  if (listening_socket_ >= 0) ::listen(listening_socket_, SOMAXCONN);
  return bound;
}

bool ConsultationServer::run() {
  return server_->listen_after_bind();
}

void ConsultationServer::stop() {
  // The library can stop only a server that has begun to listen.
  for (int wait = 0; wait < 500 && !server_->is_running(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (server_->is_running()) server_->stop();
}

namespace {

// Waits in a thread of its own for Ctrl-C or SIGTERM, which every other
// thread blocks, and stops the server; returns when the serving is over.
class StopOnSignal {
 public:
  explicit StopOnSignal(ConsultationServer& server) : server_(server) {
    thread_ = std::thread([this] { wait(); });
  }
  ~StopOnSignal() {
    over_ = true;
    thread_.join();
  }
  static void block_signals() {
    const sigset_t set = stop_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
  }

 private:
  static sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
  }
  void wait() {
    const sigset_t set = stop_signals();
    const timespec a_while{0, 100'000'000};
    while (!over_) {
      if (sigtimedwait(&set, nullptr, &a_while) < 0) continue;
      server_.stop();
      return;
    }
  }

  ConsultationServer& server_;
  std::atomic<bool> over_ = false;
  std::thread thread_;
};

}  // namespace

int serve_command(const ServeOptions& options, std::ostream& out, std::ostream& messages) {
  // Before any thread starts, so that every thread inherits the mask.
  StopOnSignal::block_signals();
  RuleSetSnapshot rules(options.rules_file);
  if (!rules.readable()) {
    messages << "voq: " << cannot_read(options.rules_file) << "\n";
    return serve_usage_error;
  }
  if (rules.load().end == LoadEnd::stopped) {
    messages << "voq: "
             << cp437_to_utf8(load_stopped_notice(utf8_to_cp437(options.rules_file), rules.load()))
             << "\n";
    return serve_failed;
  }
  const std::string name = valid_utf8(std::filesystem::path(options.rules_file).stem().string());
  ConsultationServer server(rules, name);
  std::string error;
  const auto port = server.bind(options.host, options.port, error);
  if (!port) {
    messages << "voq: " << error << "\n";
    return serve_failed;
  }
  out << "voq serve: " << name << " at " << url_of(options.host, *port)
      << "  (Ctrl-C stops the server)" << std::endl;
  StopOnSignal stopper(server);
  return server.run() ? serve_stopped : serve_failed;
}

}  // namespace voq
