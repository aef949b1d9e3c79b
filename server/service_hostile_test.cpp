// The service under hostile clients on 127.0.0.1: slow and idle sockets,
// bodies it must refuse unread, heads over its limits, pipelining, and a
// stop while clients hang on. While the attackers run, a normal client's
// requests keep answering. Every wait here is bounded (a few seconds at most).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/running_service.h"

namespace qm::server {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

ServiceOptions hostileOptions() {
  ServiceOptions o;
  o.dictionaries = QM_TEST_DATA_DIR "server/Dictionaries/";
  o.port = 0;
  o.threads = 2;
  o.accessLog = nullptr;
  o.headerTimeoutSeconds = 1;
  o.readTimeoutSeconds = 1;
  o.keepAliveSeconds = 1;
  return o;
}

using Running = RunningService;

// A raw client socket, closed with the object.
class Socket {
 public:
  explicit Socket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket(Socket&& other) noexcept : fd_(other.fd_), connected_(other.connected_) { other.fd_ = -1; }

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Whatever arrives until the peer closes or `wait` passes.
  std::string receive(milliseconds wait, bool untilClosed = false) {
    std::string out;
    const auto end = Clock::now() + wait;
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(1, left))) <= 0) continue;
      char buffer[65536];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      out.append(buffer, static_cast<std::size_t>(n));
      if (!untilClosed && complete(out)) break;
    }
    return out;
  }
  bool closedByPeer() const { return closed_; }

 private:
  // A whole answer: its head and as many body bytes as it announces.
  static bool complete(const std::string& s) {
    const auto head = s.find("\r\n\r\n");
    if (head == std::string::npos) return false;
    const auto at = s.find("Content-Length: ");
    const std::size_t length = at < head ? std::stoul(s.substr(at + 16)) : 0;
    return s.size() >= head + 4 + length;
  }

  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

int statusOf(const std::string& answer) {
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

// A normal client: one request on a new connection; its time, or nothing
// when it got no 200.
std::optional<milliseconds> probe(int port) {
  const auto start = Clock::now();
  Socket s(port);
  if (!s.connected() || !s.send("GET /v1/check?word=fox HTTP/1.1\r\nHost: x\r\n\r\n")) return std::nullopt;
  const std::string answer = s.receive(milliseconds(3000));
  if (statusOf(answer) != 200 || answer.find("\"correct\":true") == std::string::npos) return std::nullopt;
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// While the attackers hold their sockets, every probe answers promptly.
void expectProbesAnswer(int port, int count) {
  for (int i = 0; i < count; ++i) {
    const auto took = probe(port);
    ASSERT_TRUE(took) << "probe " << i << " got no answer";
    EXPECT_LT(took->count(), 1000) << "probe " << i;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

TEST(ServiceHostileTest, SlowAndIdleClientsNeitherBlockOthersNorStayPastTheirDeadlines) {
  Running server(hostileOptions());
  std::vector<Socket> idle;
  std::vector<Socket> slowHeads;
  std::vector<Socket> slowBodies;
  for (int i = 0; i < 120; ++i) idle.emplace_back(server.port());
  for (int i = 0; i < 40; ++i) {
    slowHeads.emplace_back(server.port());
    slowHeads.back().send("GET /v1/check?word=fox HTTP/1.1\r\n");
    slowBodies.emplace_back(server.port());
    slowBodies.back().send("POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                           "Content-Length: 100\r\n\r\n{");
  }
  // The slow ones keep sending a little every 200 ms, for longer than the
  // deadlines of a whole head and a whole body (1 s each here).
  std::thread drip([&] {
    for (int round = 0; round < 10; ++round) {
      std::this_thread::sleep_for(milliseconds(200));
      for (auto& s : slowHeads) s.send("X-Slow: " + std::to_string(round) + "\r\n");
      for (auto& s : slowBodies) s.send(" ");
    }
  });
  expectProbesAnswer(server.port(), 25);
  drip.join();
  // Each slow client was cut off at its deadline, although it kept sending.
  for (auto* group : {&slowHeads, &slowBodies, &idle}) {
    for (auto& s : *group) {
      s.receive(milliseconds(1500), true);
      EXPECT_TRUE(s.closedByPeer());
    }
  }
  expectProbesAnswer(server.port(), 3);
}

// Bodies and heads the service must refuse from the head alone: the answer
// comes at once, with the body never sent.
TEST(ServiceHostileTest, RefusesFromTheHeadWithoutReadingTheBody) {
  ServiceOptions options = hostileOptions();
  options.maxQueryBytes = 64 * 1024;
  options.adminToken = "hostile-test-admin-token";
  Running server(options);
  const std::string post = "POST /v1/correct HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
  std::string flood = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 200; ++i) flood += "X-" + std::to_string(i) + ": y\r\n";
  struct Case {
    std::string name;
    std::string head;
    int status;
  };
  const Case cases[] = {
      {"compressed body", post + "Content-Encoding: br\r\nContent-Length: 1000000000\r\n\r\n", 415},
      {"gzip body", post + "Content-Encoding: gzip\r\nContent-Length: 20\r\n\r\n", 415},
      {"body over the cap", post + "Content-Length: 100000000\r\n\r\n", 413},
      {"word list without a token", "PUT /v1/custom/shop HTTP/1.1\r\nHost: x\r\nContent-Length: 16000000\r\n\r\n", 401},
      {"word list with a wrong token",
       "PUT /v1/custom/shop HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer wrong-token-of-some-length\r\n"
       "Content-Length: 16000000\r\n\r\n",
       403},
      {"body on a route that takes none", "POST /v1/languages HTTP/1.1\r\nHost: x\r\nContent-Length: 9000000\r\n\r\n",
       405},
      {"chunked body", post + "Transfer-Encoding: chunked\r\n\r\n", 411},
      {"duplicate Content-Length", post + "Content-Length: 2\r\nContent-Length: 40\r\n\r\n{}", 400},
      {"header flood", flood + "\r\n", 431},
      {"huge header", "GET /healthz HTTP/1.1\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", 431},
      {"long target", "GET /v1/check?word=" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"not HTTP", "HELLO\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    Socket s(server.port());
    ASSERT_TRUE(s.send(c.head)) << c.name;
    const auto start = Clock::now();
    const std::string answer = s.receive(milliseconds(3000));
    EXPECT_EQ(statusOf(answer), c.status) << c.name << ": " << answer.substr(0, 300);
    EXPECT_NE(answer.find("{\"error\":{\"number\":"), std::string::npos) << c.name;
    EXPECT_LT(Clock::now() - start, milliseconds(900)) << c.name << " waited for a body or a deadline";
  }
  expectProbesAnswer(server.port(), 2);
}

// JSON shaped to cost: tens of thousands of members, or deep nesting, are
// refused as they are read, long before they cost a second of CPU.
TEST(ServiceHostileTest, RefusesCostlyJsonCheaply) {
  ServiceOptions options = hostileOptions();
  options.maxQueryBytes = 64 * 1024;  // the default: a body may hold about 388 KiB
  Running server(options);
  std::string manyKeys = "{";
  const std::string digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (char a : digits) {
    for (char b : digits) {
      for (char c : digits) manyKeys += std::string("\"") + a + b + c + "\":0,";
    }
  }
  manyKeys.back() = '}';
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const auto& body : {manyKeys, deep}) {
    Socket s(server.port());
    const auto start = Clock::now();
    ASSERT_TRUE(s.send("POST /v1/correct HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body));
    const std::string answer = s.receive(milliseconds(5000));
    EXPECT_EQ(statusOf(answer), 400) << answer.substr(0, 300);
    EXPECT_TRUE(answer.find("too many members") != std::string::npos ||
                answer.find("nested too deeply") != std::string::npos)
        << answer.substr(0, 300);
    EXPECT_LT(Clock::now() - start, milliseconds(1000)) << body.size() << " bytes";
  }
  // A large body of plain size is read and answered.
  const std::string padded = "{\"word\":\"fox\",\"pad\":\"" + std::string(20000, 'x') + "\"}";
  Socket s(server.port());
  ASSERT_TRUE(
      s.send("POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
             "Content-Length: " +
             std::to_string(padded.size()) + "\r\n\r\n" + padded));
  const std::string answer = s.receive(milliseconds(3000));
  EXPECT_EQ(statusOf(answer), 200) << answer.substr(0, 300);
}

// Answers are whole and plain: ranges and compression are not offered, so
// neither can multiply an answer or its cost.
TEST(ServiceHostileTest, IgnoresRangesAndCompressesNothing) {
  Running server(hostileOptions());
  std::string ranges = "bytes=0-0";
  for (int i = 1; i < 2000; ++i) ranges += ",0-" + std::to_string(i);
  Socket s(server.port());
  ASSERT_TRUE(s.send("GET / HTTP/1.1\r\nHost: x\r\nRange: " + ranges.substr(0, 12000) +
                     "\r\nAccept-Encoding: br, gzip\r\n\r\n"));
  const std::string answer = s.receive(milliseconds(3000));
  EXPECT_EQ(statusOf(answer), 200) << answer.substr(0, 300);
  const auto head = answer.substr(0, answer.find("\r\n\r\n"));
  EXPECT_EQ(head.find("Content-Encoding"), std::string::npos) << head;
  EXPECT_EQ(head.find("Content-Range"), std::string::npos) << head;
  EXPECT_NE(answer.find("<form id=\"search\""), std::string::npos);
}

TEST(ServiceHostileTest, AnswersPipelinedRequestsInOrder) {
  Running server(hostileOptions());
  Socket s(server.port());
  ASSERT_TRUE(s.send("GET /v1/check?word=fox HTTP/1.1\r\nHost: x\r\n\r\n"
                     "GET /v1/check?word=qiuck HTTP/1.1\r\nHost: x\r\n\r\n"
                     "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  const std::string answers = s.receive(milliseconds(3000), true);
  const auto first = answers.find("\"word\":\"fox\"");
  const auto second = answers.find("\"word\":\"qiuck\"");
  const auto third = answers.find("\"status\":\"alive\"");
  ASSERT_NE(first, std::string::npos) << answers;
  ASSERT_NE(second, std::string::npos) << answers;
  ASSERT_NE(third, std::string::npos) << answers;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
}

TEST(ServiceHostileTest, AConnectionOverTheClientCapIsAnswered503AtOnce) {
  ServiceOptions options = hostileOptions();
  options.maxConnectionsPerClient = 4;
  Running server(options);
  std::vector<Socket> held;
  for (int i = 0; i < 4; ++i) held.emplace_back(server.port());
  std::this_thread::sleep_for(milliseconds(100));  // the server has accepted them
  Socket over(server.port());
  const std::string answer = over.receive(milliseconds(900));
  EXPECT_EQ(statusOf(answer), 503) << answer;
  EXPECT_NE(answer.find("Retry-After: 1"), std::string::npos);
  held.clear();
  std::this_thread::sleep_for(milliseconds(100));
  expectProbesAnswer(server.port(), 1);
}

// A stop answers the request in flight, closes idle and half-sent
// connections at once, and does not wait for slow clients.
TEST(ServiceHostileTest, StopsPromptlyWhileClientsHangOn) {
  ServiceOptions options = hostileOptions();
  options.headerTimeoutSeconds = 30;
  options.keepAliveSeconds = 30;
  auto server = std::make_unique<Running>(options);
  std::vector<Socket> slow;
  for (int i = 0; i < 4; ++i) {
    slow.emplace_back(server->port());
    slow.back().send("GET /healthz HTTP/1.1\r\nHost: x\r\n");
  }
  Socket keptAlive(server->port());
  keptAlive.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(statusOf(keptAlive.receive(milliseconds(3000))), 200);
  // A request whose head has arrived when the stop comes is still answered.
  Socket inFlight(server->port());
  inFlight.send("POST /v1/correct HTTP/1.1\r\nHost: x\r\nContent-Length: 17\r\n\r\n{\"q\":");
  std::this_thread::sleep_for(milliseconds(100));
  std::thread finisher([&] {
    std::this_thread::sleep_for(milliseconds(200));
    inFlight.send("\"teh qiuck\"}");
  });
  const auto start = Clock::now();
  server->stop();
  EXPECT_LT(Clock::now() - start, milliseconds(3000));
  finisher.join();
  const std::string answer = inFlight.receive(milliseconds(1000), true);
  EXPECT_EQ(statusOf(answer), 200) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
  keptAlive.receive(milliseconds(1000), true);
  EXPECT_TRUE(keptAlive.closedByPeer());
}

}  // namespace
}  // namespace qm::server
