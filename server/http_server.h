// The service's HTTP/1.1 transport: event-driven connections on a few I/O
// threads, and the application's answers computed on a bounded pool of
// workers, so a slow or idle client costs a socket and a little memory, never
// a worker.
//
//   http::Server server(options, application);
//   int port = server.bind();
//   server.run();        // until stop(); returns once the requests in flight are answered
//
// What the transport enforces by itself, before the application sees a
// request: a deadline for a request's whole head and one for its whole body,
// limits on the head's size and field count and on the target's length,
// connection caps (overall and per client address) that answer 503 at once,
// and no body read before the application has accepted the head. Request
// bodies are never decompressed and answers never compressed; ranges are
// ignored (the whole answer is sent).
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::server::http {

struct Request {
  std::string method;
  std::string target;  // as sent: path and query string
  std::string path;    // percent-decoded
  std::multimap<std::string, std::string> params;  // the query string, decoded ('+' is a blank)
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::size_t> contentLength;
  bool chunked = false;
  std::string body;
  std::string remote_addr;

  // Header names match without regard to case; the first value wins.
  std::string get_header_value(std::string_view name) const;
  std::size_t get_header_value_count(std::string_view name) const;
  bool has_header(std::string_view name) const { return get_header_value_count(name) > 0; }
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double seconds = 0;  // the application's time on it, for the access log

  void set_header(std::string name, std::string value);
  void set_content(std::string text, std::string contentType);
  std::string get_header_value(std::string_view name) const;
};

class Application {
 public:
  virtual ~Application() = default;
  // On an I/O thread, from a request's head alone (the body is not read
  // yet): the most body bytes to read, or nothing when `refusal` holds the
  // answer, which is then sent with the body left unread. Must be cheap.
  virtual std::optional<std::size_t> admit(const Request& head, Response& refusal) = 0;
  // On a worker: the answer to a whole request.
  virtual void handle(const Request& request, Response& response) = 0;
  // On an I/O thread: the transport refuses a request itself (`response`
  // holds the status: 400 malformed, 413, 414, 431, 503 over a connection
  // cap); the application gives it a body. `request` holds what was read.
  virtual void refused(const Request& request, Response& response) = 0;
  // After an answer is sent (or given up on).
  virtual void log(const Request& request, const Response& response) = 0;
};

struct Options {
  std::string listen = "127.0.0.1";
  int port = 8080;
  std::size_t workers = 64;
  std::size_t ioThreads = 2;
  std::chrono::milliseconds headerTimeout{5000};  // a request's whole head, from its first byte
  std::chrono::milliseconds bodyTimeout{5000};    // a request's whole body
  std::chrono::milliseconds writeTimeout{5000};   // a whole answer
  std::chrono::milliseconds keepAliveTimeout{5000};
  std::chrono::milliseconds shutdownTimeout{10000};
  std::size_t keepAliveRequests = 10000;
  std::size_t maxConnections = 1024;
  std::size_t maxConnectionsPerClient = 256;
  std::size_t maxHeaderBytes = 16 * 1024;  // request line and fields
  std::size_t maxHeaderCount = 100;
  std::size_t maxTargetBytes = 8 * 1024;
};

class Server {
 public:
  Server(Options options, Application& application);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; returns the port. Throws std::runtime_error.
  int bind();
  // Serves on the calling thread (and ioThreads - 1 more) until stop();
  // returns once every request
  // in flight is answered, or the shutdown deadline has passed.
  void run();
  // From any thread: stops accepting, closes idle connections, answers what
  // is in flight with "Connection: close".
  void stop();

  struct Impl;  // the server's state, shared with its connections (http_server.cpp)

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::server::http
