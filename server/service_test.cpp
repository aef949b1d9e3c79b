// The service over real HTTP on a free loopback port: each endpoint, the
// error bodies and their statuses, the limits, the admin token, CORS, and a
// run of the program itself for its signals and access log.
#include "server/service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "server/running_service.h"

extern char** environ;

namespace qm::server {
namespace {

using json = nlohmann::json;
namespace fsys = std::filesystem;

// english.dic: the quick brown fox jumps over lazy dog cat black in box a lot
// of time red shoes shoe tea ten then they quack kick brow fax
// french.dic: chat le noir rouge
const std::string kFolder = QM_TEST_DATA_DIR "server/Dictionaries/";
const std::string kToken = "s3cret-token-for-tests";

ServiceOptions fixtureOptions() {
  ServiceOptions o;
  o.dictionaries = kFolder;
  o.port = 0;
  o.threads = 8;
  o.maxQueryBytes = 1024;
  o.accessLog = nullptr;
  return o;
}

// A running service, and an HTTP client for it.
class Running : public RunningService {
 public:
  using RunningService::RunningService;
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port());
    c.set_read_timeout(30, 0);
    return c;
  }
};

json bodyOf(const httplib::Result& r) {
  EXPECT_TRUE(r) << "no answer";
  if (!r) return json();
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << r->body;
  return json::parse(r->body, nullptr, false);
}

std::string get(const Running& s, const std::string& target, int status = 200) {
  auto r = s.client().Get(target.c_str());
  EXPECT_TRUE(r) << target;
  if (!r) return "";
  EXPECT_EQ(r->status, status) << target << ": " << r->body;
  return r->body;
}

class ServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new Running(fixtureOptions()); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static Running* server;
};
Running* ServiceTest::server = nullptr;

TEST_F(ServiceTest, CorrectMarksEachWordByGetAndPost) {
  auto c = server->client();
  const json expected = {
      {"query", "teh qiuck borwn fox"},
      {"corrected", "the quick brown fox"},
      {"changed", true},
      {"words",
       {{{"kind", "replaced"}, {"text", "teh"}, {"replacement", "the"}, {"start", 0}, {"end", 3}, {"correctedStart", 0}, {"correctedEnd", 3}},
        {{"kind", "replaced"}, {"text", "qiuck"}, {"replacement", "quick"}, {"start", 4}, {"end", 9}, {"correctedStart", 4}, {"correctedEnd", 9}},
        {{"kind", "replaced"}, {"text", "borwn"}, {"replacement", "brown"}, {"start", 10}, {"end", 15}, {"correctedStart", 10}, {"correctedEnd", 15}},
        {{"kind", "kept"}, {"text", "fox"}, {"replacement", "fox"}, {"start", 16}, {"end", 19}, {"correctedStart", 16}, {"correctedEnd", 19}}}}};
  EXPECT_EQ(bodyOf(c.Get("/v1/correct?q=teh%20qiuck%20borwn%20fox")), expected);
  EXPECT_EQ(bodyOf(c.Post("/v1/correct", R"({"q":"teh qiuck borwn fox"})", "application/json")), expected);

  // Nothing to correct: "" as the component says, every word kept.
  const json same = bodyOf(c.Get("/v1/correct?q=the%20cat"));
  EXPECT_EQ(same["corrected"], "");
  EXPECT_EQ(same["changed"], false);
  ASSERT_EQ(same["words"].size(), 2u);
  EXPECT_EQ(same["words"][1]["kind"], "kept");
  EXPECT_EQ(same["words"][1]["correctedStart"], 4);
}

TEST_F(ServiceTest, EveryQueryEndpointAnswers) {
  struct Case {
    std::string target;
    json expected;
  };
  const Case cases[] = {
      {"/v1/alternatives?q=teh%20cat", {{"query", "teh cat"}, {"alternatives", {"the cat", "tea cat"}}}},
      {"/v1/alternatives?q=teh%20cat&mode=classic", {{"query", "teh cat"}, {"alternatives", {"the cat"}}}},
      {"/v1/alternatives?q=the%20cat&max=1025", {{"query", "the cat"}, {"alternatives", json::array()}}},
      {"/v1/safe?q=teh%20cat%20sat", {{"query", "teh cat sat"}, {"safe", "cat"}}},
      {"/v1/check?word=quick", {{"word", "quick"}, {"correct", true}}},
      {"/v1/check?word=qiuck", {{"word", "qiuck"}, {"correct", false}}},
      {"/v1/suggest?word=qiuck&max=1", {{"word", "qiuck"}, {"suggestions", {"quick"}}}},
      {"/v1/languages", {{"languages", {"english", "french"}}}},
      {"/v1/check?word=chat&lang=french", {{"word", "chat"}, {"correct", true}}},
      {"/v1/check?word=chat&lang=english", {{"word", "chat"}, {"correct", false}}},
      // Names match the installed ones without regard to case or blanks.
      {"/v1/check?word=chat&lang=English,%20FRENCH", {{"word", "chat"}, {"correct", true}}},
      {"/v1/check?word=chat&lang=none", {{"word", "chat"}, {"correct", false}}},
      // The service's mode is best: it checks words in capitals, which the
      // classic mode passes.
      {"/v1/check?word=TEH", {{"word", "TEH"}, {"correct", false}}},
      {"/v1/check?word=TEH&mode=classic", {{"word", "TEH"}, {"correct", true}}},
      {"/healthz", {{"status", "alive"}}},
  };
  for (const auto& c : cases) {
    json got = bodyOf(server->client().Get(c.target.c_str()));
    if (c.target == "/v1/languages") std::sort(got["languages"].begin(), got["languages"].end());
    EXPECT_EQ(got, c.expected) << c.target;
  }
  EXPECT_EQ(bodyOf(server->client().Post("/v1/alternatives", R"({"q":"teh cat","max":1})", "application/json")),
            (json{{"query", "teh cat"}, {"alternatives", {"the cat"}}}));
  const json ready = bodyOf(server->client().Get("/readyz"));
  EXPECT_EQ(ready["ready"], true);
  EXPECT_EQ(ready["dictionaries"].size(), 2u);
}

// The best mode keeps a word it cannot correct; the classic mode, chosen at
// start-up, drops it, and a query of such words alone proposes nothing
// rather than a blank correction.
TEST(ServiceModeTest, BestKeepsWordsAndABlankCorrectionIsNoChange) {
  Running best(fixtureOptions());
  const json kept = bodyOf(best.client().Get("/v1/correct?q=xqzvw%20cat"));
  EXPECT_EQ(kept["changed"], false);
  EXPECT_EQ(kept["corrected"], "");

  ServiceOptions options = fixtureOptions();
  options.mode = "classic";
  Running classic(std::move(options));
  const json dropped = bodyOf(classic.client().Get("/v1/correct?q=xqzvw%20cat"));
  EXPECT_EQ(dropped["changed"], true);
  EXPECT_EQ(dropped["corrected"], " cat");
  const json blank = bodyOf(classic.client().Get("/v1/correct?q=xqzvw%20zzkqp"));
  EXPECT_EQ(blank["changed"], false);
  EXPECT_EQ(blank["words"][0]["kind"], "kept");
  EXPECT_EQ(bodyOf(classic.client().Get("/v1/correct?q=xqzvw%20cat&mode=best"))["changed"], false);
}

TEST_F(ServiceTest, ServesThePageAndTheMetrics) {
  auto page = server->client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("<form id=\"search\""), std::string::npos);
  EXPECT_NE(get(*server, "/app.js").find("Did you mean"), std::string::npos);
  EXPECT_NE(get(*server, "/style.css").find("mark"), std::string::npos);

  get(*server, "/v1/check?word=fox");
  get(*server, "/v1/nothing", 404);
  auto metrics = server->client().Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->get_header_value("Content-Type"), "text/plain; version=0.0.4");
  // The second read finds the first counted under its own status.
  metrics = server->client().Get("/metrics");
  ASSERT_TRUE(metrics);
  for (const char* line : {"querymend_requests_total{endpoint=\"metrics\",status=\"200\"} ",
                           "querymend_requests_total{endpoint=\"check\",status=\"200\"} ",
                           "querymend_requests_total{endpoint=\"other\",status=\"404\"} ",
                           "querymend_request_duration_seconds_bucket{le=\"+Inf\"} ",
                           "querymend_requests_in_flight 1", "querymend_dictionaries_loaded{kind=\"language\"} 2",
                           "querymend_ready 1"}) {
    EXPECT_NE(metrics->body.find(line), std::string::npos) << line << "\n" << metrics->body;
  }
}

// `max` is read as the library reads a result count: rounded (halves to
// even) and held to 1..1025, never refused for its size.
TEST_F(ServiceTest, MaxFollowsTheLibrarysRule) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"0", 1}, {"-1", 1},   {"0.5", 1}, {"1.5", 2}, {"2.5", 2},
      {"2", 2}, {"5000", 2}, {"1e9", 2}, {"+1", 1},  {"%2B3", 2},
  };
  for (const auto& [max, count] : cases) {
    const json got = bodyOf(server->client().Get(("/v1/alternatives?q=teh%20cat&max=" + max).c_str()));
    EXPECT_EQ(got.value("alternatives", json::array()).size(), count) << max << ": " << got;
  }
  EXPECT_EQ(bodyOf(server->client().Post("/v1/alternatives", R"({"q":"teh cat","max":-7})",
                                         "application/json"))["alternatives"]
                .size(),
            1u);
  EXPECT_EQ(bodyOf(server->client().Get("/v1/suggest?word=qiuck&max=0"))["suggestions"].size(), 1u);
}

// A POST may carry a list of queries: each is answered as its own request
// would be, in order; the list is bounded.
TEST_F(ServiceTest, CorrectsABatchOfQueriesInOrder) {
  const std::vector<std::string> queries = {"teh qiuck borwn fox", "the cat", "", "xqzvw cat", "teh cat"};
  const json got = bodyOf(server->client().Post("/v1/correct", json{{"queries", queries}}.dump(), "application/json"));
  ASSERT_EQ(got["results"].size(), queries.size()) << got;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    EXPECT_EQ(got["results"][i],
              bodyOf(server->client().Post("/v1/correct", json{{"q", queries[i]}}.dump(), "application/json")))
        << queries[i];
  }
  EXPECT_EQ(bodyOf(server->client().Post("/v1/correct", R"({"queries":[]})", "application/json")),
            (json{{"results", json::array()}}));
  auto tooMany = server->client().Post("/v1/correct", json{{"queries", std::vector<std::string>(101, "teh")}}.dump(),
                                       "application/json");
  ASSERT_TRUE(tooMany);
  EXPECT_EQ(tooMany->status, 400);
  EXPECT_NE(tooMany->body.find("at most 100"), std::string::npos) << tooMany->body;
}

// A POST body is JSON: another declared type is refused unread, with 415
// and the type the route takes.
TEST_F(ServiceTest, RefusesOtherContentTypesWith415) {
  for (const char* type :
       {"application/x-www-form-urlencoded", "text/plain", "multipart/form-data; boundary=x", "application/jsonx"}) {
    auto r = server->client().Post("/v1/check", R"({"word":"fox"})", type);
    ASSERT_TRUE(r) << type;
    EXPECT_EQ(r->status, 415) << type << ": " << r->body;
    EXPECT_EQ(r->get_header_value("Accept-Post"), "application/json");
    const json body = bodyOf(r);
    EXPECT_NE(body["error"]["description"].get<std::string>().find("application/json"), std::string::npos) << type;
  }
  for (const char* type : {"application/json; charset=utf-8", "Application/JSON"}) {
    auto r = server->client().Post("/v1/check", R"({"word":"fox"})", type);
    ASSERT_TRUE(r) << type;
    EXPECT_EQ(r->status, 200) << type << ": " << r->body;
  }
}

// GET answers carry a validator: the same answer the same tag, another
// answer another, and a request naming the tag gets 304 with no body.
TEST_F(ServiceTest, GetAnswersRevalidateWithETags) {
  auto first = server->client().Get("/v1/correct?q=teh%20cat");
  ASSERT_TRUE(first);
  const std::string tag = first->get_header_value("ETag");
  EXPECT_EQ(tag.size(), 18u) << tag;
  EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
  EXPECT_EQ(server->client().Get("/v1/correct?q=teh%20cat")->get_header_value("ETag"), tag);
  EXPECT_NE(server->client().Get("/v1/correct?q=teh%20dog")->get_header_value("ETag"), tag);
  for (const std::string& header : {tag, "W/" + tag, "\"0000000000000000\", " + tag, std::string("*")}) {
    auto again = server->client().Get("/v1/correct?q=teh%20cat", {{"If-None-Match", header}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304) << header;
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(again->get_header_value("ETag"), tag);
  }
  EXPECT_EQ(server->client().Get("/v1/correct?q=teh%20cat", {{"If-None-Match", "\"0000000000000000\""}})->status, 200);
  // The page too; POST answers and the process's state are not cached.
  auto page = server->client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(server->client().Get("/", {{"If-None-Match", page->get_header_value("ETag")}})->status, 304);
  EXPECT_FALSE(server->client().Post("/v1/check", R"({"word":"fox"})", "application/json")->has_header("ETag"));
  EXPECT_EQ(server->client().Get("/healthz")->get_header_value("Cache-Control"), "no-store");
  EXPECT_FALSE(server->client().Get("/readyz")->has_header("ETag"));
}

// The description is served from the program, and the page links to the
// API page made from it.
TEST_F(ServiceTest, ServesItsApiDescription) {
  auto doc = server->client().Get("/openapi.json");
  ASSERT_TRUE(doc);
  const json d = bodyOf(doc);
  EXPECT_EQ(d["openapi"], "3.1.0");
  EXPECT_TRUE(d["paths"].contains("/v1/correct"));
  EXPECT_NE(get(*server, "/").find("href=\"/api.html\""), std::string::npos);
  EXPECT_NE(get(*server, "/api.html").find("/api.js"), std::string::npos);
  EXPECT_NE(get(*server, "/api.js").find("/openapi.json"), std::string::npos);
}

// Every bad request has its status and a JSON error body, and the service
// goes on answering afterwards.
TEST_F(ServiceTest, RefusesBadRequestsWithJsonErrors) {
  struct Case {
    std::string method;
    std::string target;
    std::string body;
    int status;
    int number;
    std::string description;  // a part of it
  };
  const std::string tenMegabytes(10 * 1024 * 1024, 'a');
  const std::string longQuery(1025, 'a');
  const Case cases[] = {
      {"POST", "/v1/correct", R"({"q":"teh)", 400, 5, "Malformed JSON body"},
      {"POST", "/v1/correct", "[\"teh\"]", 400, 13, "must be an object"},
      {"POST", "/v1/correct", R"({"q":42})", 400, 13, "'q' must be a string"},
      {"POST", "/v1/correct", "{\"q\":\"t\xFF\xFE\"}", 400, 5, "Malformed JSON body"},
      {"GET", "/v1/correct?q=t%FF%FEh", "", 400, 5, "not valid UTF-8"},
      {"POST", "/v1/correct", "{\"q\":\"" + tenMegabytes + "\"}", 413, 5, "Request too large"},
      {"GET", "/v1/correct?q=" + longQuery, "", 413, 5, "at most 1024 bytes"},
      {"GET", "/v1/correct", "", 400, 5, "Missing parameter 'q'"},
      {"GET", "/v1/check?q=fox", "", 400, 5, "Missing parameter 'word'"},
      {"GET", "/v1/correct?q=teh&q=cat", "", 400, 5, "'q' is given more than once"},
      {"POST", "/v1/correct", R"({"q":"teh","q":"cat"})", 400, 5, "'q' is given more than once"},
      {"GET", "/v1/alternatives?q=teh&max=abc", "", 400, 13, "'max' must be a number"},
      {"GET", "/v1/suggest?word=teh&max=", "", 400, 13, "'max' must be a number"},
      {"POST", "/v1/alternatives", R"({"q":"teh","max":[2]})", 400, 13, "'max' must be a number"},
      // The engine's message keeps a dialog's line break; JSON gets one line.
      {"GET", "/v1/correct?q=teh&lang=latin", "", 400, 100,
       "Dictionary 'latin' Does Not Exist. Available dictionaries are :english"},
      {"POST", "/v1/correct", R"({"queries":"teh"})", 400, 13, "'queries' must be a list of strings"},
      {"POST", "/v1/correct", R"({"queries":["teh",1]})", 400, 13, "'queries' must be a list of strings"},
      {"POST", "/v1/correct", R"({"q":"teh","queries":["cat"]})", 400, 5, "either 'q' or 'queries'"},
      {"POST", "/v1/correct", "{\"queries\":[\"" + longQuery + "\"]}", 413, 5, "at most 1024 bytes"},
      {"GET", "/v1/correct?q=teh&lang=english,,french", "", 400, 100, "Dictionary '' Does Not Exist."},
      {"GET", "/v1/correct?q=teh&lang=../server/Dictionaries/english", "", 400, 100, "Does Not Exist."},
      {"GET", "/v1/correct?q=teh&mode=fast", "", 400, 5, "Unknown mode 'fast'"},
      {"GET", "/v1/nowhere", "", 404, 5, "No such resource: /v1/nowhere"},
      {"DELETE", "/v1/correct", "", 405, 5, "Method DELETE is not allowed here"},
      {"POST", "/v1/languages", "{}", 405, 5, "use GET, HEAD, OPTIONS"},
      {"GET", "/v1/custom/shop", "", 405, 5, "use PUT, OPTIONS"},
  };
  for (const auto& c : cases) {
    auto client = server->client();
    httplib::Result r = c.method == "GET"      ? client.Get(c.target.c_str())
                        : c.method == "DELETE" ? client.Delete(c.target.c_str())
                                               : client.Post(c.target.c_str(), c.body, "application/json");
    ASSERT_TRUE(r) << c.method << " " << c.target.substr(0, 80);
    EXPECT_EQ(r->status, c.status) << c.target.substr(0, 80) << ": " << r->body;
    const json body = bodyOf(r);
    ASSERT_TRUE(body.contains("error")) << r->body;
    EXPECT_EQ(body["error"]["number"], c.number) << c.target.substr(0, 80);
    EXPECT_TRUE(body["error"]["source"].is_string());
    EXPECT_NE(body["error"]["description"].get<std::string>().find(c.description), std::string::npos)
        << c.target.substr(0, 80) << ": " << body["error"]["description"];
    EXPECT_EQ(bodyOf(server->client().Get("/v1/check?word=fox"))["correct"], true) << "after " << c.target.substr(0, 80);
  }
  auto allow = server->client().Delete("/v1/correct");
  ASSERT_TRUE(allow);
  EXPECT_EQ(allow->get_header_value("Allow"), "GET, HEAD, POST, OPTIONS");
}

// The component's limits are the visitor's fault too: under the service's
// own byte cap, a query over the component's length limit is 413 and one
// needing too much suggestion work is 400, each with its number.
TEST(ServiceLimits, ComponentLimitsAreTheCallersFault) {
  ServiceOptions options = fixtureOptions();
  options.maxQueryBytes = 64 * 1024;
  Running running(std::move(options));
  std::string manyTypos;
  for (int i = 0; i < 800; ++i) manyTypos += "qwzx ";
  const struct {
    std::string query;
    int status;
    int number;
  } cases[] = {{std::string(5000, 'a'), 413, 110}, {manyTypos, 400, 112}};
  for (const auto& c : cases) {
    auto r = running.client().Post("/v1/correct", json{{"q", c.query}}.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
    EXPECT_EQ(bodyOf(r)["error"]["number"], c.number) << r->body;
  }
}

// A raw connection that sends part of a request (or only opens) and goes away.
void abandon(int port, const std::string& partial) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (!partial.empty()) {
    ASSERT_EQ(::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL), static_cast<ssize_t>(partial.size()));
  }
  ::close(fd);
}

TEST_F(ServiceTest, KeepsServingAfterClientsDisconnectMidRequest) {
  abandon(server->port(), "");
  abandon(server->port(), "GET /v1/correct?q=teh HTTP/1.1\r\nHost: x");
  abandon(server->port(), "POST /v1/correct HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"q\":\"te");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bodyOf(server->client().Get("/v1/correct?q=teh%20cat"))["corrected"], "the cat");
  }
}

// Kept in this process, or written to a folder of site word lists.
class ServiceAdminTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    folder_ = fsys::temp_directory_path() / ("qm_service_site_lists_" + std::to_string(::getpid()));
    fsys::remove_all(folder_);
  }
  void TearDown() override { fsys::remove_all(folder_); }
  fsys::path folder_;
};

TEST_P(ServiceAdminTest, ReplacesASiteWordListOnlyWithTheToken) {
  ServiceOptions options = fixtureOptions();
  options.adminToken = kToken;
  if (GetParam()) options.siteLists = folder_.string();
  Running s(options);
  auto put = [&](const std::string& id, const std::string& body, const std::string& auth) {
    auto c = s.client();
    httplib::Headers headers;
    if (!auth.empty()) headers.emplace("Authorization", auth);
    return c.Put(("/v1/custom/" + id).c_str(), headers, body, "application/json");
  };
  auto known = [&](const std::string& word) {
    return bodyOf(s.client().Get(("/v1/check?word=" + word).c_str()))["correct"].get<bool>();
  };
  struct Refused {
    std::string id;
    std::string body;
    std::string auth;
    int status;
  };
  const Refused refused[] = {
      {"shop", R"(["zorbly"])", "", 401},
      {"shop", R"(["zorbly"])", "Basic " + kToken, 401},
      {"shop", R"(["zorbly"])", "Bearer wrong-token-of-some-length", 403},
      {"shop", R"(["zorbly"])", "Bearer " + kToken + "x", 403},
      {"shop", R"(["zorbly"])", "Bearer " + kToken.substr(0, 5), 403},
      {"..%2Fetc", R"(["zorbly"])", "Bearer " + kToken, 400},
      {"shop", R"(["zorbly")", "Bearer " + kToken, 400},
      {"shop", R"({"words":["zorbly"]})", "Bearer " + kToken, 400},
      {"shop", R"(["zorbly", 3])", "Bearer " + kToken, 400},
  };
  for (const auto& r : refused) {
    auto answer = put(r.id, r.body, r.auth);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, r.status) << r.auth << " " << r.body << ": " << answer->body;
    EXPECT_TRUE(bodyOf(answer).contains("error"));
    EXPECT_FALSE(known("zorbly")) << "changed by " << r.auth << " " << r.body;
  }
  if (GetParam()) {
    EXPECT_TRUE(!fsys::exists(folder_) || fsys::is_empty(folder_)) << "a refused list was written";
  }

  const std::string before = s.client().Get("/v1/check?word=fox")->get_header_value("ETag");
  auto done = put("shop", R"(["zorbly","quixel"])", "Bearer " + kToken);
  ASSERT_TRUE(done);
  // The same answer after a list changed is revalidated afresh.
  EXPECT_NE(s.client().Get("/v1/check?word=fox")->get_header_value("ETag"), before);
  EXPECT_EQ(done->status, 200) << done->body;
  EXPECT_EQ(bodyOf(done), (json{{"id", "shop"}, {"words", 2}}));
  EXPECT_TRUE(known("zorbly"));
  EXPECT_EQ(bodyOf(s.client().Get("/v1/correct?q=zorbyl"))["corrected"], "zorbly");
  // A second PUT replaces the list (the identifier's case does not matter).
  ASSERT_EQ(put("SHOP", R"(["quixel"])", "Bearer " + kToken)->status, 200);
  EXPECT_FALSE(known("zorbly"));
  EXPECT_TRUE(known("quixel"));
  if (GetParam()) {
    // A word the file cannot hold as one line.
    auto broken = put("shop", R"(["two\nlines"])", "Bearer " + kToken);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 400) << broken->body;
    EXPECT_TRUE(known("quixel"));
  }
}

INSTANTIATE_TEST_SUITE_P(InMemoryOrInAFolder, ServiceAdminTest, ::testing::Bool());

// Two replicas sharing a folder: a list PUT to one is answered by both, the
// other within its look at the folder; a list a deployment renames into the
// folder, too.
TEST(ServiceReplicaTest, ReplicasSharingAFolderAgree) {
  const fsys::path folder = fsys::temp_directory_path() / ("qm_service_replicas_" + std::to_string(::getpid()));
  fsys::remove_all(folder);
  ServiceOptions options = fixtureOptions();
  options.adminToken = kToken;
  options.siteLists = folder.string();
  options.siteListsPollMs = 100;
  Running a(options);
  Running b(options);
  auto known = [](const Running& s, const std::string& word) {
    return bodyOf(s.client().Get(("/v1/check?word=" + word).c_str()))["correct"].get<bool>();
  };
  auto within = [&](const Running& s, const std::string& word, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!known(s, word)) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  };
  httplib::Headers headers{{"Authorization", "Bearer " + kToken}};
  auto answer = a.client().Put("/v1/custom/shop", headers, R"(["zorbly"])", "application/json");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_TRUE(known(a, "zorbly")) << "the replica that took the PUT answers with it at once";
  EXPECT_TRUE(within(b, "zorbly", std::chrono::seconds(2)));

  std::ofstream(folder / "menu.words.part") << "quixel\n";
  fsys::rename(folder / "menu.words.part", folder / "menu.words");
  EXPECT_TRUE(within(a, "quixel", std::chrono::seconds(2)));
  EXPECT_TRUE(within(b, "quixel", std::chrono::seconds(2)));
  EXPECT_TRUE(known(b, "zorbly"));
  fsys::remove_all(folder);
}

TEST(ServiceNoAdminTest, WithoutATokenFileNothingCanBeChanged) {
  Running s(fixtureOptions());
  httplib::Headers headers{{"Authorization", "Bearer " + kToken}};
  auto answer = s.client().Put("/v1/custom/shop", headers, R"(["plonkish"])", "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 403);
  EXPECT_EQ(bodyOf(answer)["error"]["number"], 70);
  EXPECT_EQ(bodyOf(s.client().Get("/v1/check?word=plonkish"))["correct"], false);
}

TEST(ServiceCorsTest, AllowsOnlyTheListedOrigins) {
  ServiceOptions options = fixtureOptions();
  options.corsOrigins = {"https://shop.example", "https://www.shop.example"};
  Running s(options);
  auto from = [&](const std::string& origin) {
    return s.client().Get("/v1/check?word=fox", httplib::Headers{{"Origin", origin}});
  };
  auto listed = from("https://shop.example");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->get_header_value("Access-Control-Allow-Origin"), "https://shop.example");
  EXPECT_EQ(listed->get_header_value("Vary"), "Origin");
  EXPECT_EQ(listed->get_header_value("Access-Control-Expose-Headers"), "ETag");
  auto other = from("https://evil.example");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
  EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
  // It depends on the Origin all the same: caches must not give it to a listed one.
  EXPECT_EQ(other->get_header_value("Vary"), "Origin");
  // Errors carry the header too, so a page can read them.
  auto error = s.client().Get("/v1/correct", httplib::Headers{{"Origin", "https://www.shop.example"}});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->status, 400);
  EXPECT_EQ(error->get_header_value("Access-Control-Allow-Origin"), "https://www.shop.example");

  auto preflight = s.client().Options("/v1/correct", httplib::Headers{{"Origin", "https://shop.example"},
                                                                      {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "https://shop.example");
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "GET, HEAD, POST, OPTIONS");
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Content-Type, Authorization, If-None-Match");

  Running closed(fixtureOptions());
  auto none = closed.client().Get("/v1/check?word=fox", httplib::Headers{{"Origin", "https://shop.example"}});
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_header("Access-Control-Allow-Origin"));
}

TEST(ServiceStartTest, APortInUseIsAnError) {
  Running first(fixtureOptions());
  ServiceOptions same = fixtureOptions();
  same.port = first.port();
  Service second(same);
  EXPECT_THROW(second.bind(), std::runtime_error);
}

TEST(ServiceStartTest, RefusesAConfigurationTheComponentRefuses) {
  ServiceOptions latin = fixtureOptions();
  latin.languages = "latin";
  try {
    Service s(latin);
    FAIL() << "an unknown language was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 100);
  }
  ServiceOptions missing = fixtureOptions();
  missing.customs = {"no-such-list.txt"};
  try {
    Service s(missing);
    FAIL() << "a missing word list was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 101);
  }
  const fsys::path empty = fsys::temp_directory_path() / ("querymend_empty_" + std::to_string(::getpid()));
  fsys::create_directories(empty);
  ServiceOptions none = fixtureOptions();
  none.dictionaries = empty.string() + "/";
  try {
    Service s(none);
    FAIL() << "a folder without a dictionary was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 100);
  }
  fsys::remove_all(empty);
}

// A damaged dictionary in the folder costs only its own language: the
// service starts and stays ready, names it in /readyz, and a request that
// selects it gets its error.
TEST(ServiceStartTest, ADamagedDictionaryCostsOnlyItsLanguage) {
  const fsys::path folder = fsys::temp_directory_path() / ("querymend_damaged_" + std::to_string(::getpid()));
  fsys::create_directories(folder);
  fsys::copy_file(kFolder + "english.dic", folder / "english.dic", fsys::copy_options::overwrite_existing);
  std::ofstream(folder / "z.dic").close();
  ServiceOptions options = fixtureOptions();
  options.dictionaries = folder.string() + "/";
  {
    Running s(options);
    for (const char* target : {"/v1/correct?q=teh%20cat", "/v1/correct?q=teh%20cat&lang=english"}) {
      EXPECT_EQ(bodyOf(s.client().Get(target))["corrected"], "the cat") << target;
    }
    const json ready = bodyOf(s.client().Get("/readyz"));
    EXPECT_EQ(ready["dictionaries"], json({"english"}));
    ASSERT_EQ(ready["skipped"].size(), 1u) << ready;
    EXPECT_EQ(ready["skipped"][0]["file"], "z.dic");
    EXPECT_EQ(ready["skipped"][0]["error"]["number"], 103);
    auto chosen = s.client().Get("/v1/correct?q=teh&lang=Z");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->status, 500);
    EXPECT_NE(bodyOf(chosen)["error"]["description"].get<std::string>().find("'z' Is Damaged"), std::string::npos);

    // One more dropped in while it serves.
    std::ofstream(folder / "y.dic") << "junk";
    EXPECT_EQ(bodyOf(s.client().Get("/v1/correct?q=teh%20cat"))["corrected"], "the cat");
    EXPECT_EQ(bodyOf(s.client().Get("/readyz"))["skipped"].size(), 2u);
  }
  fsys::remove_all(folder);
}

// The program itself: it logs each request on standard error and ends with
// exit 0 on SIGTERM after answering.
TEST(ServerProgramTest, LogsRequestsAndStopsCleanlyOnSigterm) {
  const fsys::path log = fsys::temp_directory_path() / ("querymend_server_test_" + std::to_string(::getpid()) + ".log");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> args = {QM_SERVER_PATH, "--dictionaries", kFolder, "--port", "0", "--threads", "4"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, QM_SERVER_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  auto readLog = [&] {
    std::ifstream in(log);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  int port = 0;
  for (int i = 0; i < 600 && port == 0; ++i) {
    const std::string text = readLog();
    const auto at = text.find("listening on http://127.0.0.1:");
    if (at != std::string::npos) port = std::stoi(text.substr(at + 30));
    if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(port, 0) << readLog();
  httplib::Client c("127.0.0.1", port);
  auto r = c.Get("/v1/correct?q=teh%20cat");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = readLog();
  EXPECT_NE(text.find("\"GET /v1/correct?q=teh%20cat\" 200 "), std::string::npos) << text;
  EXPECT_NE(text.find("querymend-server: stopped"), std::string::npos) << text;
  fsys::remove(log);
}

}  // namespace
}  // namespace qm::server
