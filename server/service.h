// The HTTP/JSON service: "did you mean" for any web site, whatever language
// it is written in.
//
//   qm::server::Service service(options);   // loads the dictionaries; qm::Error if it cannot
//   int port = service.bind();              // listens (options.port 0 picks a free port)
//   service.serve();                        // answers until stop(), then returns
//
// Each request creates a component, applies the start-up configuration and
// the request's own languages, asks, and releases the component, as a page
// host does; the dictionaries stay in the process-wide store, so a request
// costs a lookup, not a load. The site word lists sent to PUT /v1/custom/{id}
// live in the store too; with a site-list folder they are files, written by
// the replica that took the PUT and read by every replica watching the
// folder, so identical replicas can stand behind any load balancer.
//
// Threads: serve() runs every connection's I/O on the calling thread, event
// driven (server/http_server.h), and answers requests on a pool of
// options.threads workers; a connection holds a worker only while its
// request is being answered. stop() may be called from any thread (a signal
// watcher, a test): the service stops accepting, finishes the requests in
// flight (for up to shutdownTimeoutSeconds) and serve() returns.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::server {

struct ServiceOptions {
  // Dictionary folder; unset: the folder the library reports (environment
  // variable QUERYMEND_DICTIONARIES, the library's Dictionaries/, the
  // installed data folder).
  std::optional<std::string> dictionaries;
  std::optional<std::string> languages;  // as setLanguages takes it
  std::vector<std::string> customs;      // word-list files, in order
  std::optional<std::string> banned;     // comma-separated
  std::string mode = "best";             // correction mode of a request that names none

  std::string listen = "127.0.0.1";
  int port = 8080;
  int threads = 64;
  std::size_t maxQueryBytes = 64 * 1024;
  std::vector<std::string> corsOrigins;  // "*" allows any origin
  int headerTimeoutSeconds = 5;  // a request's whole head
  int readTimeoutSeconds = 5;    // a request's whole body
  int writeTimeoutSeconds = 5;   // a whole answer
  int keepAliveSeconds = 5;
  int shutdownTimeoutSeconds = 10;        // stop(): requests in flight get this long
  std::size_t keepAliveRequests = 10000;  // per connection, then it is closed
  std::size_t maxConnections = 1024;      // open at once; more are answered 503 at once
  std::size_t maxConnectionsPerClient = 256;
  std::size_t maxHeaderBytes = 16 * 1024;  // request line and header fields
  std::size_t maxHeaderCount = 100;

  // PUT /v1/custom/{id} is off without a token.
  std::optional<std::string> adminToken;
  std::size_t maxCustomBytes = 16 * 1024 * 1024;
  std::size_t maxCustomLists = 32;
  // A folder of site word lists (ID.words) shared by replicas: PUT writes
  // its list there, and every replica looks at the folder every
  // siteListsPollMs and answers with what it finds. Unset: PUT keeps its
  // list in this process only.
  std::optional<std::string> siteLists;
  int siteListsPollMs = 1000;

  // One line per request; null for none.
  std::FILE* accessLog = stderr;
};

class Service {
 public:
  // Creates one component with the configuration to load every dictionary
  // before the first request. Raises qm::Error for a configuration the
  // component refuses (an unknown language, a missing custom word list).
  explicit Service(ServiceOptions options);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Binds the listening socket and returns the port; throws
  // std::runtime_error when the address cannot be bound.
  int bind();
  // Answers requests until stop(). Returns once the requests in flight are
  // answered: true after stop(), false when listening failed.
  bool serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads a token file: its first line, trailing blanks and CR removed. Throws
// std::runtime_error when the file cannot be read or the token is shorter
// than 16 characters.
std::string readAdminToken(const std::string& path);

}  // namespace qm::server
