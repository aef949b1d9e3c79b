// For the service's tests: a service answering on its own thread, on a free
// loopback port, for the life of the object (or until stop()).
#pragma once

#include <thread>
#include <utility>

#include "server/service.h"

namespace qm::server {

class RunningService {
 public:
  explicit RunningService(ServiceOptions options) : service_(std::move(options)) {
    port_ = service_.bind();
    thread_ = std::thread([this] { service_.serve(); });
  }
  ~RunningService() { stop(); }
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;

  // Returns once serve() has: the requests in flight are answered.
  void stop() {
    if (!thread_.joinable()) return;
    service_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  Service service_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace qm::server
