#include "server/http_server.h"

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace qm::server::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

// ----- Request and Response -----

std::string Request::get_header_value(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (beast::iequals(key, beast::string_view(name.data(), name.size()))) return value;
  }
  return {};
}

std::size_t Request::get_header_value_count(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& header : headers) {
    if (beast::iequals(header.first, beast::string_view(name.data(), name.size()))) ++n;
  }
  return n;
}

void Response::set_header(std::string name, std::string value) {
  for (auto& header : headers) {
    if (beast::iequals(header.first, name)) {
      header.second = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

void Response::set_content(std::string text, std::string contentType) {
  body = std::move(text);
  set_header("Content-Type", std::move(contentType));
}

std::string Response::get_header_value(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (beast::iequals(key, beast::string_view(name.data(), name.size()))) return value;
  }
  return {};
}

namespace {

// How long a connection that is closed with bytes still coming (a body left
// unread, a refused connection) keeps reading and discarding them, so the
// client reads the answer instead of a reset; and how much it discards.
constexpr std::chrono::milliseconds kLinger{1000};
constexpr std::size_t kMostDiscarded = 32 * 1024 * 1024;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX sequences decoded (a malformed one kept as sent), '+' a blank in a
// query string.
std::string decode(std::string_view s, bool plusIsBlank) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else {
      out += (plusIsBlank && s[i] == '+') ? ' ' : s[i];
    }
  }
  return out;
}

void parseQuery(std::string_view query, std::multimap<std::string, std::string>& out) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      out.emplace(decode(pair, true), std::string());
    } else {
      out.emplace(decode(pair.substr(0, eq), true), decode(pair.substr(eq + 1), true));
    }
  }
}

std::string_view view(beast::string_view s) { return {s.data(), s.size()}; }

// A fixed set of threads taking tasks in order. Tasks still queued when it
// shuts down are dropped; those running finish.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  }
  ~WorkerPool() { shutdown(); }

  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

  void shutdown() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      dropped.swap(tasks_);
    }
    wake_.notify_all();
    for (auto& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopped_ || !tasks_.empty(); });
        if (stopped_) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};

class Connection;

}  // namespace

struct Server::Impl {
  Options options;
  Application& app;

  // Open connections by client address, and all of them; guarded by mutex.
  std::mutex mutex;
  std::unordered_map<std::string, std::size_t> perClient;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> open;
  std::atomic<bool> stopping{false};
  // Set once the I/O threads have ended: connections released after it (by
  // the pool dropping its tasks, by the context's own destruction) post
  // nothing to it.
  std::atomic<bool> ioDone{false};

  asio::io_context io;
  // The acceptor, its timers and the stop run on one strand; each
  // connection has its own.
  asio::strand<asio::io_context::executor_type> control{asio::make_strand(io)};
  tcp::acceptor acceptor{control};
  asio::steady_timer retry{control};
  asio::steady_timer deadline{control};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
  WorkerPool pool;

  Impl(Options o, Application& a)
      : options(std::move(o)),
        app(a),
        io(static_cast<int>(std::max<std::size_t>(1, options.ioThreads))),
        pool(std::max<std::size_t>(1, options.workers)) {}
  ~Impl() {
    ioDone = true;
    pool.shutdown();
  }

  void accept();
  // Counts a new connection against the caps; false when over one.
  bool reserve(const std::string& address);
  void release(Connection* connection, const std::string& address);
  void beginStop();
  void finishStop();
};

namespace {

// One client connection. Every member runs on the connection's strand,
// except the application's handle(), which runs on a worker while the
// connection waits (it reads nothing meanwhile).
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server::Impl& server, tcp::socket socket, std::string address, bool counted)
      : server_(server),
        stream_(std::move(socket)),
        buffer_(server.options.maxHeaderBytes + 64 * 1024),
        counted_(counted) {
    request_.remote_addr = std::move(address);
  }
  ~Connection() {
    if (counted_) server_.release(this, request_.remote_addr);
  }

  void start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readHead(); });
  }

  // Over a connection cap: 503 at once, nothing read.
  void refuseAtOnce() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      Response res;
      res.status = 503;
      res.set_header("Retry-After", "1");
      self->refuse(std::move(res));
    });
  }

  // The server stops: a connection between requests closes now; one that
  // is reading a body or answering finishes that request, then closes.
  void stop() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      if (self->state_ == State::Idle || self->state_ == State::Head) self->closeNow();
    });
  }

 private:
  enum class State { Idle, Head, Body, Busy, Writing, Closing };

  void readHead() {
    if (served_ > 0 && buffer_.size() == 0) {
      // Idle between requests: the keep-alive timeout, then the head's
      // deadline from its first byte.
      state_ = State::Idle;
      stream_.expires_after(server_.options.keepAliveTimeout);
      stream_.async_read_some(buffer_.prepare(4096),
                              [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                if (ec) return self->closeNow();
                                self->buffer_.commit(n);
                                self->startHead();
                              });
      return;
    }
    startHead();
  }

  void startHead() {
    state_ = State::Head;
    // A malformed head is logged with this connection's address, not with
    // what the previous request on it asked.
    request_.method.clear();
    request_.target.clear();
    request_.path.clear();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.options.maxHeaderBytes));
    // Checked against the application's limit once the head is read. (Not
    // boost::none: this Beast compares a length with an empty limit as if
    // the limit were below every length.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(server_.options.headerTimeout);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
  }

  static bool isParseError(const beast::error_code& ec) {
    return ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
           ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
  }

  void fail(int status) {
    Response res;
    res.status = status;
    refuse(std::move(res));
  }

  void onHead(beast::error_code ec) {
    if (ec == bhttp::error::header_limit) return fail(431);
    if (ec) return isParseError(ec) ? fail(400) : closeNow();
    const auto& head = parser_->get();
    Request& req = request_;
    req.method = std::string(view(head.method_string()));
    req.target = std::string(view(head.target()));
    req.headers.clear();
    for (const auto& field : head) req.headers.emplace_back(view(field.name_string()), view(field.value()));
    const std::string_view target = req.target;
    const std::size_t question = target.find('?');
    req.path = decode(target.substr(0, question), false);
    req.params.clear();
    if (question != std::string_view::npos) parseQuery(target.substr(question + 1), req.params);
    req.contentLength.reset();
    if (const auto length = parser_->content_length()) req.contentLength = static_cast<std::size_t>(*length);
    req.chunked = parser_->chunked();
    req.body.clear();
    keepAlive_ = head.keep_alive();
    version_ = head.version();
    if (req.headers.size() > server_.options.maxHeaderCount) return fail(431);
    if (req.target.size() > server_.options.maxTargetBytes) return fail(414);

    Response refusal;
    const auto limit = server_.app.admit(req, refusal);
    if (!limit) return refuse(std::move(refusal));
    if (req.contentLength && *req.contentLength > *limit) return fail(413);
    if (parser_->is_done()) return dispatch();
    parser_->body_limit(*limit);
    state_ = State::Body;
    stream_.expires_after(server_.options.bodyTimeout);
    if (beast::iequals(req.get_header_value("Expect"), "100-continue")) {
      continue_ = std::make_unique<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, version_);
      bhttp::async_write(stream_, *continue_, [self = shared_from_this()](beast::error_code e, std::size_t) {
        if (e) return self->closeNow();
        self->readBody();
      });
      return;
    }
    readBody();
  }

  void readBody() {
    bhttp::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == bhttp::error::body_limit) return self->fail(413);
      if (ec) return isParseError(ec) ? self->fail(400) : self->closeNow();
      self->request_.body = std::move(self->parser_->get().body());
      self->dispatch();
    });
  }

  // The request goes to a worker; its answer comes back to this strand.
  void dispatch() {
    state_ = State::Busy;
    stream_.expires_never();
    server_.pool.post([self = shared_from_this()] {
      auto res = std::make_shared<Response>();
      try {
        self->server_.app.handle(self->request_, *res);
      } catch (...) {
        // The application answers its own failures; this is the last guard.
        res->status = 500;
        res->body.clear();
      }
      asio::post(self->stream_.get_executor(), [self, res] { self->write(std::move(*res), false); });
    });
  }

  // An answer sent without reading the rest of the request.
  void refuse(Response res) {
    if (res.body.empty()) server_.app.refused(request_, res);
    keepAlive_ = false;
    write(std::move(res), true);
  }

  void write(Response res, bool unread) {
    server_.app.log(request_, res);
    state_ = State::Writing;
    ++served_;
    const bool close = unread || !keepAlive_ || served_ >= server_.options.keepAliveRequests || server_.stopping ||
                       beast::iequals(res.get_header_value("Connection"), "close");
    answer_ = {};
    answer_.version(version_);
    answer_.result(static_cast<unsigned>(res.status));
    for (auto& [name, value] : res.headers) {
      if (!beast::iequals(name, "Connection")) answer_.set(name, value);
    }
    const std::size_t size = res.body.size();
    if (request_.method != "HEAD") answer_.body() = std::move(res.body);
    if (res.status != 204 && res.status != 304) answer_.content_length(size);
    answer_.keep_alive(!close);
    stream_.expires_after(server_.options.writeTimeout);
    bhttp::async_write(stream_, answer_, [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
      self->answer_ = {};
      if (ec) return self->closeNow();
      if (close) return self->linger();
      self->readHead();
    });
  }

  // Sends FIN, then reads and drops what still comes for a moment, so a
  // client still sending the rest of its request reads the answer rather
  // than a reset.
  void linger() {
    state_ = State::Closing;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLinger);
    discard();
  }

  void discard() {
    stream_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->discarded_ += n;
      if (ec || self->discarded_ > kMostDiscarded) return self->closeNow();
      self->discard();
    });
  }

  void closeNow() {
    state_ = State::Closing;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  Server::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::unique_ptr<bhttp::response<bhttp::empty_body>> continue_;
  bhttp::response<bhttp::string_body> answer_;
  Request request_;
  State state_ = State::Head;
  bool keepAlive_ = false;
  unsigned version_ = 11;
  std::size_t served_ = 0;
  std::size_t discarded_ = 0;
  std::array<char, 8192> scratch_{};
  bool counted_;
};

}  // namespace

bool Server::Impl::reserve(const std::string& address) {
  std::lock_guard lock(mutex);
  if (open.size() >= options.maxConnections) return false;
  auto& n = perClient[address];
  if (n >= options.maxConnectionsPerClient) {
    if (n == 0) perClient.erase(address);
    return false;
  }
  ++n;
  return true;
}

void Server::Impl::release(Connection* connection, const std::string& address) {
  std::lock_guard lock(mutex);
  open.erase(connection);
  if (auto found = perClient.find(address); found != perClient.end() && --found->second == 0) perClient.erase(found);
  if (open.empty() && !ioDone) {
    // The last connection of a stopping server: the I/O threads may end.
    asio::post(control, [this] {
      if (stopping) finishStop();
    });
  }
}

void Server::Impl::accept() {
  acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    if (stopping || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors, say: try again shortly rather than spin.
      retry.expires_after(std::chrono::milliseconds(50));
      retry.async_wait([this](beast::error_code e) {
        if (!e && !stopping) accept();
      });
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    const auto peer = socket.remote_endpoint(ignored);
    std::string address = ignored ? std::string("-") : peer.address().to_string();
    if (reserve(address)) {
      auto connection = std::make_shared<Connection>(*this, std::move(socket), std::move(address), true);
      {
        std::lock_guard lock(mutex);
        open.emplace(connection.get(), connection);
      }
      connection->start();
    } else {
      std::make_shared<Connection>(*this, std::move(socket), std::move(address), false)->refuseAtOnce();
    }
    accept();
  });
}

void Server::Impl::beginStop() {
  if (stopping.exchange(true)) return;
  beast::error_code ignored;
  acceptor.close(ignored);
  retry.cancel();
  std::vector<std::shared_ptr<Connection>> live;
  {
    std::lock_guard lock(mutex);
    for (auto& [raw, weak] : open) {
      if (auto c = weak.lock()) live.push_back(std::move(c));
    }
  }
  for (auto& c : live) c->stop();
  if (live.empty()) return finishStop();
  // Past the deadline whatever is still open is dropped.
  deadline.expires_after(options.shutdownTimeout);
  deadline.async_wait([this](beast::error_code ec) {
    if (!ec) io.stop();
  });
}

void Server::Impl::finishStop() {
  deadline.cancel();
  keepRunning.reset();
}

Server::Server(Options options, Application& application)
    : impl_(std::make_unique<Impl>(std::move(options), application)) {}

Server::~Server() = default;

int Server::bind() {
  auto& acceptor = impl_->acceptor;
  try {
    tcp::resolver resolver(impl_->io);
    const auto endpoints =
        resolver.resolve(impl_->options.listen, std::to_string(impl_->options.port), tcp::resolver::passive);
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    acceptor.open(endpoint.protocol());
    // SO_REUSEADDR only: a second server started on a busy port fails
    // rather than quietly sharing the first one's traffic.
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    return acceptor.local_endpoint().port();
  } catch (const std::exception&) {
    beast::error_code ignored;
    acceptor.close(ignored);
    throw std::runtime_error("cannot listen on " + impl_->options.listen + ":" + std::to_string(impl_->options.port));
  }
}

void Server::run() {
  impl_->keepRunning.emplace(impl_->io.get_executor());
  if (impl_->acceptor.is_open()) asio::post(impl_->control, [impl = impl_.get()] { impl->accept(); });
  std::vector<std::thread> more;
  for (std::size_t i = 1; i < impl_->options.ioThreads; ++i) more.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (auto& t : more) t.join();
  impl_->ioDone = true;
  impl_->pool.shutdown();
}

void Server::stop() {
  asio::post(impl_->control, [impl = impl_.get()] { impl->beginStop(); });
}

}  // namespace qm::server::http
