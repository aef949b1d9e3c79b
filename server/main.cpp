// querymend-server: "did you mean" over HTTP/JSON, with a demo search page.
//
//   querymend-server [--dictionaries DIR] [--languages LIST] [--custom FILE]...
//                    [--banned LIST] [--mode classic|best] [--listen ADDR] [--port N] ...
//
// Exit codes: 0 after a clean shutdown (SIGTERM or SIGINT: stop accepting,
// answer what is in flight, for up to --shutdown-timeout seconds), 1 when the dictionaries or the address cannot be
// set up, 2 for a wrong command line.
#include <pthread.h>
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/error.h"
#include "platform/text.h"
#include "server/service.h"

namespace {

// Printed after the option list of --help: sample command lines and the endpoints the service
// answers; it is plain text and nothing reads it back.
constexpr const char* kFooter =
    "Examples:\n"
    "  querymend-server --port 8080\n"
    "  curl 'http://127.0.0.1:8080/v1/correct?q=teh+qiuck+borwn+fox'\n"
    "  querymend-server --listen 0.0.0.0 --cors-origin https://shop.example --admin-token-file /etc/querymend/token\n"
    "  querymend-server --admin-token-file /etc/querymend/token --site-lists /srv/querymend/site-lists\n"
    "Endpoints: /v1/correct /v1/alternatives /v1/safe /v1/check /v1/suggest /v1/languages\n"
    "           PUT /v1/custom/{id}, /healthz /readyz /metrics, and the search page at /.";

// Parses the command line into ServiceOptions, builds the Service, binds, and serves on this
// thread while a watcher thread waits for SIGTERM or SIGINT and calls stop(). The result is the
// exit code: 0 for help, version or a stop by signal, 2 for a wrong command line, 1 when setting
// up throws or serve() ends without a stop.
int run(int argc, char** argv) {
  qm::server::ServiceOptions options;
  // Unset unless --admin-token-file is given; the token is read only after parsing, and without
  // one the service answers PUT /v1/custom with 403.
  std::optional<std::string> tokenFile;
  bool quiet = false;
  CLI::App app("querymend-server answers \"did you mean\" questions over HTTP/JSON and serves a demo search page.",
               "querymend-server");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("querymend-server ") + QM_VERSION);
  app.add_option("--dictionaries", options.dictionaries, "Dictionary folder (language .dic files, banned.txt)")
      ->type_name("DIR");
  app.add_option("--languages", options.languages, "Languages to select, comma-separated (ALL, NONE)")
      ->type_name("LIST");
  // Each --custom takes exactly one following argument, so several files need the option repeated;
  // an extra word after the file is left as an unexpected argument.
  app.add_option("--custom", options.customs, "Custom word-list file; repeatable; rebuilt when the file changes")
      ->type_name("FILE")
      ->allow_extra_args(false);
  app.add_option("--banned", options.banned, "Banned words, comma-separated")->type_name("LIST");
  // Any other value fails parsing and the process exits 2; capture_default_str makes --help show
  // the default.
  app.add_option("--mode", options.mode, "Correction mode of requests that name none (classic, best)")
      ->check(CLI::IsMember({"classic", "best"}))
      ->capture_default_str();
  app.add_option("--listen", options.listen, "Address to listen on")->type_name("ADDR")->capture_default_str();
  // With 0 the system picks a free port; bind() returns the port actually taken, which the
  // start-up line prints.
  app.add_option("--port", options.port, "Port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("--threads", options.threads, "Worker threads answering requests (connections wait without one)")
      ->check(CLI::Range(1, 4096))
      ->capture_default_str();
  // Both bounds are size_t to match the option's type; the top is 16 << 20 = 16777216 bytes. The
  // service's body limit grows with this value: six bytes per character plus 4096.
  app.add_option("--max-query-bytes", options.maxQueryBytes, "Longest query or word accepted, in bytes of UTF-8")
      ->check(CLI::Range(std::size_t{1}, std::size_t{16} << 20))
      ->capture_default_str();
  app.add_option("--cors-origin", options.corsOrigins,
                 "Origin allowed to call the API from a browser; repeatable; * for any")
      ->type_name("ORIGIN")
      ->allow_extra_args(false);
  // Registers one timeout option with the shared range of 1 to 3600 seconds; `seconds` refers to a
  // field of options, which CLI11 fills during parse, so options must still exist then.
  auto timeout = [&app](const char* name, int& seconds, const char* help) {
    app.add_option(name, seconds, help)->check(CLI::Range(1, 3600))->capture_default_str();
  };
  timeout("--header-timeout", options.headerTimeoutSeconds, "Seconds to receive a request's whole head");
  timeout("--read-timeout", options.readTimeoutSeconds, "Seconds to receive a request's whole body");
  timeout("--write-timeout", options.writeTimeoutSeconds, "Seconds for a client to take a whole answer");
  timeout("--keep-alive-timeout", options.keepAliveSeconds, "Seconds an idle connection is kept open");
  timeout("--shutdown-timeout", options.shutdownTimeoutSeconds,
          "Seconds the requests in flight get to finish after SIGTERM");
  // The top, 1 << 20, is 1048576; over the cap the transport answers 503 at once.
  app.add_option("--max-connections", options.maxConnections, "Connections open at once; more are answered 503")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20))
      ->capture_default_str();
  app.add_option("--max-connections-per-client", options.maxConnectionsPerClient,
                 "Connections open at once from one client address; more are answered 503")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20))
      ->capture_default_str();
  // Held to 1024 through 1048576 bytes; a larger head is answered 431 by the transport.
  app.add_option("--max-header-bytes", options.maxHeaderBytes, "Largest request head (request line and fields)")
      ->check(CLI::Range(std::size_t{1024}, std::size_t{1} << 20))
      ->capture_default_str();
  app.add_option("--max-header-count", options.maxHeaderCount, "Most header fields of one request")
      ->check(CLI::Range(std::size_t{1}, std::size_t{10000}))
      ->capture_default_str();
  app.add_option("--admin-token-file", tokenFile, "File holding the token that PUT /v1/custom/{id} requires")
      ->type_name("FILE");
  app.add_option("--max-custom-lists", options.maxCustomLists, "Most site word lists PUT may create")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1000}))
      ->capture_default_str();
  app.add_option("--max-custom-bytes", options.maxCustomBytes, "Largest body PUT /v1/custom/{id} accepts")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 30))
      ->capture_default_str();
  app.add_option("--site-lists", options.siteLists,
                 "Folder of site word lists (ID.words) shared by replicas: PUT writes there, and every replica "
                 "watching it answers with its lists")
      ->type_name("DIR");
  app.add_option("--site-lists-poll", options.siteListsPollMs,
                 "Milliseconds between two looks at the --site-lists folder")
      ->type_name("MS")
      ->check(CLI::Range(50, 60000))
      ->capture_default_str();
  app.add_flag("--quiet", quiet, "No access log on standard error");
  // CallForVersion is itself a ParseError, so it is caught first. A request for help arrives as a
  // ParseError with exit code 0 and prints to standard output; every other parse error goes to
  // standard error with the help and exits 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      std::cout << app.help();
      return 0;
    }
    std::cerr << "querymend-server: " << e.what() << "\n\n" << app.help();
    return 2;
  }
  // A null access log makes the service's log() return before writing anything; metrics are still
  // counted.
  if (quiet) options.accessLog = nullptr;

  // Signals are taken by one thread with sigwait, blocked everywhere else
  // (the mask is inherited by every thread started after this point).
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A client that goes away mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);

  try {
    // readAdminToken throws std::runtime_error when the file cannot be read or the token is
    // shorter than 16 characters, which ends in exit code 1 below.
    if (tokenFile) options.adminToken = qm::server::readAdminToken(*tokenFile);
    // Copied before options is moved into the Service, because the moved-from options cannot be
    // relied on for the start-up line.
    const std::string listen = options.listen;
    qm::server::Service service(std::move(options));
    const int port = service.bind();
    std::fprintf(stderr, "querymend-server: listening on http://%s:%d/\n", listen.c_str(), port);
    // The set is captured by copy. sigwait works here because the signals are blocked in this
    // thread too, and it takes only one signal: the first SIGTERM or SIGINT triggers a single
    // stop().
    std::thread watcher([&service, signals] {
      int received = 0;
      sigwait(&signals, &received);
      std::fprintf(stderr, "querymend-server: signal %d, finishing the requests in flight\n", received);
      service.stop();
    });
    // serve() returns the service's stop flag: true only when stop() was called, false when
    // listening ended for another reason.
    const bool stopped = service.serve();
    // serve() also returns when listening fails; wake the watcher so it ends
    // (a watcher that already took a signal has ended, and this one stays pending).
    pthread_kill(watcher.native_handle(), SIGTERM);
    // Joined inside the try because the watcher refers to service, which is destroyed when this
    // block ends.
    watcher.join();
    if (!stopped) {
      std::fprintf(stderr, "querymend-server: stopped listening on its own\n");
      return 1;
    }
    std::fprintf(stderr, "querymend-server: stopped\n");
    return 0;
  } catch (const qm::Error& e) {
    std::cerr << "querymend-server: error " << e.number() << " (" << qm::text::toUtf8(e.source())
              << "): " << qm::text::toUtf8(e.description()) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "querymend-server: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
