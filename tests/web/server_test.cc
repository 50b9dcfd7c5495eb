/*
 * Runs a real ConsultationServer on its own thread and talks to it through an HTTP client,
 * checking status, headers and body. A consultation lives in the request: the answers field
 * carries the answers so far, one line of subject, tab and answer for each, and the fields subject
 * and answer add the next one, so a test can jump to a question or to the results in one request.
 * Tests that need another rule set than the fixture's stop the server and start it again.
 * Downloads are also fed to consult_command to show that page and command line agree.
 */
#include "web/server.h"

#include <httplib.h>

#include "shell/consult_command.h"
#include "support/scratch_directory.h"
#include "text/cp437.h"
#include "web/pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace voq {
namespace {

// Texts that would be markup if a page took them as they are, and a code
// page 437 letter (0x82, e acute).
constexpr std::string_view unsafe_rules =
    "hypothesis_node(\"<script>alert('h')</script> & \\\"more\\\"\")\r\n"
    "voq(\"s\",\"r\",\"<script>alert('h')</script> & \\\"more\\\"\",\"pos\",\"caf\x82 "
    "<b>&amp;</b>\","
    "\"dummy\",\"dummy\",0.5)\r\n"
    "terminal_node(\"caf\x82 <b>&amp;</b>\")\r\n";

// The server on a free port of the loopback address, for one test.
struct ServerTest : ::testing::Test {
  ScratchDirectory scratch{"server"};
  std::unique_ptr<RuleSetSnapshot> rules;
  std::unique_ptr<ConsultationServer> server;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;

  void SetUp() override { start(unsafe_rules); }
  // A test that calls this again has to call TearDown first: assigning to a std::thread that is
  // still joinable ends the program.
  void start(std::string_view rule_set) {
    make_file("unsafe.rul", std::string(rule_set));
    rules = std::make_unique<RuleSetSnapshot>("unsafe.rul");
    ASSERT_TRUE(rules->load().loaded());
    server = std::make_unique<ConsultationServer>(*rules, "unsafe");
    std::string error;
    // Port 0 leaves the choice to the system; bind gives back the port chosen, which the client
    // needs.
    const auto port = server->bind("127.0.0.1", 0, error);
    ASSERT_TRUE(port) << error;
    serving = std::thread([this] { server->run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", *port);
  }
  void TearDown() override {
    // start can fail before the thread exists, and then there is nothing to stop. Otherwise stop
    // makes run return, and join waits for that before the server is destroyed.
    if (!serving.joinable()) return;
    server->stop();
    serving.join();
  }

  // The client encodes the params into the query, so tests can pass tabs, line ends and UTF-8 as
  // they are.
  httplib::Result get(const std::string& path, const httplib::Params& params) {
    return client->Get(path, params, httplib::Headers{});
  }
};

// The terminal node's text in UTF-8, as requests and pages hold it; the rule set has it in code
// page 437.
const std::string condition = cp437_to_utf8("caf\x82 <b>&amp;</b>");

TEST_F(ServerTest, EscapesTheRuleSetsTextsOnEveryPage) {
  const auto question = get(path::consult, {});
  ASSERT_TRUE(question);
  EXPECT_EQ(question->status, 200);
  EXPECT_EQ(question->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(question->body.find("    <strong>caf\xC3\xA9 &lt;b&gt;&amp;amp;&lt;/b&gt;</strong>"),
            std::string::npos);
  // The text also goes into an attribute, where a bare quotation mark would end the value.
  EXPECT_NE(
      question->body.find("name=\"subject\" value=\"caf\xC3\xA9 &lt;b&gt;&amp;amp;&lt;/b&gt;\""),
      std::string::npos);
  const auto results = get(path::consult, {{"answers", condition + "\ty\n"}});
  ASSERT_TRUE(results);
  EXPECT_EQ(results->status, 200);
  EXPECT_NE(
      results->body.find("&lt;script&gt;alert(&#39;h&#39;)&lt;/script&gt; &amp; &quot;more&quot;"),
      std::string::npos);
  EXPECT_NE(results->body.find("<details><summary>How?</summary>\n<ul class=\"explanation\"><li>"
                               "&quot;&lt;script&gt;alert(&#39;h&#39;)&lt;/script&gt; &amp; "
                               "&quot;more&quot;&quot;: 0.5\n"),
            std::string::npos);
  for (const auto* page : {&question->body, &results->body}) {
    EXPECT_EQ(page->find("<script"), std::string::npos);
    EXPECT_EQ(page->find("<b>"), std::string::npos);
  }
}

// Each request is refused with 400 and a short message; the server goes on.
TEST_F(ServerTest, RefusesBadRequests) {
  const std::string one_megabyte(1 << 20, 'a');
  const struct {
    const char* name;
    httplib::Params params;
    std::string message;
  } cases[] = {
      {"a question the rule set does not ask",
       {{"answers", "fever\ty\n"}},
       "Bad request: the answers hold one for a question that this consultation does not ask: "
       "\"fever\"\n"},
      {"a certainty of 7",
       {{"answers", condition + "\t7\n"}},
       "Bad request: the certainty \"7\" for \"" + condition + "\" lies outside -1.0 to +1.0\n"},
      {"an answer its question refuses",
       {{"answers", condition + "\tY\n"}},
       "Bad request: the answer \"Y\" is refused by the question about \"" + condition + "\"\n"},
      {"not the answers format",
       {{"answers", "y\n"}},
       "Bad request: the answers, line 1: expected TEXT<TAB>ANSWER\n"},
      {"a field twice",
       {{"answers", ""}, {"answers", condition + "\ty\n"}},
       "Bad request: the field answers is given twice\n"},
      {"an answer without its subject",
       {{"answer", "y"}},
       "Bad request: an answer needs the subject it answers, and a subject its answer\n"},
      {"an answer for another question",
       {{"subject", "fever"}, {"answer", "y"}},
       "Bad request: the answer is for a question that is not being asked: \"fever\"\n"},
      {"a why level that is no number",
       {{"why", "-1"}},
       "Bad request: the why level is not a number from 0 to 1000\n"},
  };
  for (const auto& c : cases) {
    const auto reply = get(path::consult, c.params);
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->status, 400) << c.name;
    EXPECT_EQ(reply->body, c.message) << c.name;
  }
  // One megabyte is 1048576 bytes, past the limit of 65536. As a form body it reaches the check on
  // the answers; in the query the address is already too long and the reply is 414.
  httplib::MultipartFormDataItems huge = {{"answers", one_megabyte, "", ""}};
  const auto posted = client->Post(path::consult, huge);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 400);
  EXPECT_EQ(posted->body, "Bad request: the answers are longer than 65536 bytes\n");
  const auto long_query = client->Get(std::string(path::consult) + "?answers=" + one_megabyte);
  ASSERT_TRUE(long_query);
  EXPECT_EQ(long_query->status, 414);
  // Without answers the consultation has not ended, so there are no results to give as JSON.
  const auto unfinished = get(path::json, {});
  ASSERT_TRUE(unfinished);
  EXPECT_EQ(unfinished->status, 400);
  const auto still_serving = get(path::start, {});
  ASSERT_TRUE(still_serving);
  EXPECT_EQ(still_serving->status, 200);
}

// A bad value typed into the answer field brings the question back with status 200, whereas one
// inside the answers field, as in RefusesBadRequests, gets 400.
TEST_F(ServerTest, AsksAgainWithTheReasonWhenATypedAnswerIsRefused) {
  // Two certainties outside -1.0 to +1.0, a word that is not y, n or w, and the euro sign, which
  // code page 437 does not have.
  for (const std::string typed : {"+5", "yes", "2", "\xE2\x82\xAC"}) {
    const auto reply = get(path::consult, {{"subject", condition}, {"answer", typed}});
    ASSERT_TRUE(reply) << typed;
    EXPECT_EQ(reply->status, 200) << typed;
    EXPECT_NE(reply->body.find("<p class=\"refused\" role=\"alert\">"), std::string::npos) << typed;
    // The refused answer must not enter the state, or the next request would carry it and fail
    // with 400.
    EXPECT_NE(reply->body.find("name=\"answers\" value=\"\""), std::string::npos) << typed;
    EXPECT_NE(reply->body.find("Certainty (-1.0 to +1.0)"), std::string::npos) << typed;
  }
  // w is a request for the reason, not an answer, so the page stays at the question and shows the
  // first level.
  const auto why = get(path::consult, {{"subject", condition}, {"answer", "w"}});
  ASSERT_TRUE(why);
  EXPECT_NE(why->body.find("<h3>Why? (1)</h3>"), std::string::npos);
}

// The downloaded answers replay in voq consult to the results of the page,
// and the JSON link gives what voq consult --json gives.
TEST_F(ServerTest, DownloadsAnswersThatTheBatchConsultationReplays) {
  // The spaces around the number are accepted: -0.25 x 0.5 = -0.125.
  const auto answered = get(path::consult, {{"subject", condition}, {"answer", " -0.25 "}});
  ASSERT_TRUE(answered);
  EXPECT_NE(answered->body.find("<span class=\"certainty\">-0.125</span>"), std::string::npos);
  // The spaces are kept as typed, so the download must return them too.
  const std::string state = condition + "\t -0.25 \n";
  const auto download = get(path::answers, {{"answers", state}});
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  EXPECT_EQ(download->get_header_value("Content-Disposition"),
            "attachment; filename=\"unsafe.answers\"");
  EXPECT_EQ(download->body, state);
  make_file("page.answers", download->body);
  std::istringstream nothing;
  std::ostringstream out, messages, json;
  EXPECT_EQ(consult_command({"unsafe.rul", "page.answers", {}, {}, false}, nothing, out, messages),
            consult_succeeded);
  // Plain text output is not escaped, so the hypothesis stands here as in the rule set.
  EXPECT_EQ(out.str(), "<script>alert('h')</script> & \"more\"\t-0.125\n");
  consult_command({"unsafe.rul", "page.answers", {}, {}, true}, nothing, json, messages);
  const auto json_link = get(path::json, {{"answers", state}});
  ASSERT_TRUE(json_link);
  EXPECT_EQ(json_link->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(json_link->body, json.str());
}

// A long state travels in a multipart body, which the forms switch to, and
// gives the page that the same state in the query gives.
TEST_F(ServerTest, TakesTheStateFromAMultipartBodyAsFromTheQuery) {
  const std::string state = condition + "\t0.5\n";
  const auto query = get(path::consult, {{"answers", state}});
  const auto body =
      client->Post(path::consult, httplib::MultipartFormDataItems{{"answers", state, "", ""}});
  ASSERT_TRUE(query);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->status, 200);
  EXPECT_EQ(body->body, query->body);
}

// Conditions so long that two answers pass the few kilobytes a query may
// hold: the forms of the third question (c, a, then b) must send a body.
TEST_F(ServerTest, SendsALongStateInTheBodyOfItsForms) {
  TearDown();
  // An answer line takes 3000 + 3 bytes, so the two in state make 6006: too long for a query, far
  // below the limit of 65536.
  const std::string a(3000, 'a'), b(3000, 'b'), c(3000, 'c');
  start("hypothesis_node(\"h\")\r\nvoq(\"a\",\"r\",\"h\",\"pos\",\"" + a + "\",\"pos\",\"" + b +
        "\",1)\r\nvoq(\"s\",\"r\",\"h\",\"pos\",\"" + c + "\",\"dummy\",\"dummy\",1)\r\n" +
        "terminal_node(\"" + a + "\")\r\nterminal_node(\"" + b + "\")\r\nterminal_node(\"" + c +
        "\")\r\n");
  const std::string state = c + "\ty\n" + a + "\ty\n";
  const auto page =
      client->Post(path::consult, httplib::MultipartFormDataItems{{"answers", state, "", ""}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200) << page->body;
  EXPECT_NE(page->body.find("    <strong>" + b + "</strong>"), std::string::npos);
  // The value begins with the text of c, so a form that still sends the state by get would be
  // found here.
  EXPECT_EQ(page->body.find("method=\"get\"><input type=\"hidden\" name=\"answers\" value=\"c"),
            std::string::npos);
  EXPECT_NE(
      page->body.find("method=\"post\" enctype=\"multipart/form-data\"><input type=\"hidden\" "
                      "name=\"answers\" value=\"" +
                      c),
      std::string::npos);
  // With b answered too, the AND gives 1 and so does the simple implication from c; together they
  // stay at 1.
  const auto answered =
      client->Post(path::consult, httplib::MultipartFormDataItems{{"answers", state, "", ""},
                                                                  {"subject", b, "", ""},
                                                                  {"answer", "y", "", ""}});
  ASSERT_TRUE(answered);
  EXPECT_NE(answered->body.find("<span class=\"certainty\">1</span>"), std::string::npos);
}

// The results end with the rule network: the tree with the consultation's
// certainty of every node, escaped, and the picture inside the page; without
// dot on PATH the page says so in one line and still shows the tree.
TEST_F(ServerTest, ShowsTheRuleNetworkWithTheResults) {
  // The bytes E2 94 94 and E2 94 80 are the box-drawing corner and line. The answer y puts 1 on
  // the condition and 1 x 0.5 = 0.5 on the hypothesis.
  const std::string tree =
      "<pre class=\"tree\">&lt;script&gt;alert(&#39;h&#39;)&lt;/script&gt; &amp; "
      "&quot;more&quot;  [0.5]\n\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 [simple 0.5 r] caf\xC3\xA9 "
      "&lt;b&gt;&amp;amp;&lt;/b&gt;  [1]  (terminal)\n</pre>";
  // The picture needs Graphviz's dot on the PATH of the machine that runs the tests.
  const auto drawn = get(path::consult, {{"answers", condition + "\ty\n"}});
  ASSERT_TRUE(drawn);
  EXPECT_NE(drawn->body.find(tree), std::string::npos) << drawn->body;
  EXPECT_NE(drawn->body.find("<img src=\"data:image/svg+xml;base64,"), std::string::npos);
  EXPECT_NE(drawn->body.find("alt=\"The rule network drawn as a graph: 2 nodes joined by 1 rule."),
            std::string::npos);
  // Copied into a string because setenv may invalidate the pointer. The variable path does not
  // hide the namespace in path::consult, since a name before :: is looked up among namespaces and
  // types.
  const char* path = std::getenv("PATH");
  const std::string previous = path ? path : "";
  // The server runs in this same process, so the changed PATH applies to it too.
  setenv("PATH", ".", 1);
  // Another answer, so that the picture is not one drawn before.
  const auto undrawn = get(path::consult, {{"answers", condition + "\tn\n"}});
  // Put back before the assertion, which would leave the test early and keep the changed PATH for
  // the tests after it.
  setenv("PATH", previous.c_str(), 1);
  ASSERT_TRUE(undrawn);
  EXPECT_NE(undrawn->body.find("&quot;more&quot;  [-0.5]\n"), std::string::npos);
  EXPECT_EQ(undrawn->body.find("<img"), std::string::npos);
  EXPECT_NE(undrawn->body.find("<p class=\"keys\">No picture of the network: Graphviz&#39;s dot "
                               "is not installed (not on PATH).</p>"),
            std::string::npos);
  for (const auto* page : {&drawn->body, &undrawn->body})
    EXPECT_EQ(page->find("<script"), std::string::npos);
}

// A hypothesis without a certainty is listed after the results, with the
// reason it has none.
TEST_F(ServerTest, SaysWhyAHypothesisHasNoCertainty) {
  TearDown();
  // The second hypothesis has no rule and is no terminal node, so it can be neither concluded nor
  // asked; the answer for c alone ends the consultation.
  start(
      "hypothesis_node(\"h\")\r\nhypothesis_node(\"<i>\")\r\n"
      "voq(\"s\",\"r\",\"h\",\"pos\",\"c\",\"dummy\",\"dummy\",1)\r\nterminal_node(\"c\")\r\n");
  const auto page = get(path::consult, {{"answers", "c\ty\n"}});
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<h3>Without a certainty</h3>\n<ul class=\"results\">\n"
                            "<li><p class=\"hypothesis\">&lt;i&gt;</p>\n"
                            "<details><summary>Why not?</summary>\n"
                            "<ul class=\"explanation\"><li>&quot;&lt;i&gt;&quot;: no certainty\n"
                            "<ul><li>why not: no implication concludes it and it is not a "
                            "terminal node\n"),
            std::string::npos)
      << page->body;
}

TEST(ConsultationServer, RefusesAnAddressInUse) {
  ScratchDirectory scratch("server");
  make_file("one.rul", "hypothesis_node(\"h\")\r\n");
  RuleSetSnapshot rules("one.rul");
  // Neither server runs: bind alone takes the port, so the second one fails without a thread.
  ConsultationServer first(rules, "one"), second(rules, "one");
  std::string error;
  const auto port = first.bind("127.0.0.1", 0, error);
  ASSERT_TRUE(port) << error;
  EXPECT_FALSE(second.bind("127.0.0.1", *port, error));
  EXPECT_NE(error.find("cannot listen on http://127.0.0.1:" + std::to_string(*port) + "/"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace voq
