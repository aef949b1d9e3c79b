// The service's counters, rendered in the Prometheus text format.
//
// Endpoints are a fixed list (an unknown path counts as "other"), so the
// number of series stays bounded whatever visitors request. Every member is
// safe to call from any thread at once: counters are atomics, the rare
// gauges too.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::server {

class Metrics {
 public:
  static constexpr std::array<std::string_view, 14> kEndpoints = {
      "correct", "alternatives", "safe",    "check", "suggest",   "languages", "custom",
      "healthz", "readyz",       "metrics", "page",  "preflight", "other",     "rejected"};
  static constexpr std::array<int, 17> kStatuses = {200, 204, 400, 401, 403, 404, 405, 408, 411,
                                                    413, 414, 415, 429, 431, 500, 503, 0};
  // Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 12> kBuckets = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                      0.01,   0.025,   0.05,   0.1,   0.5,    2.5};

  // Index of an endpoint name in kEndpoints ("other" when unknown).
  static std::size_t endpointIndex(std::string_view name);

  void observe(std::size_t endpoint, int status, double seconds);
  void enter() { inFlight_.fetch_add(1, std::memory_order_relaxed); }
  void leave() { inFlight_.fetch_sub(1, std::memory_order_relaxed); }
  void setDictionaries(long languages, long customLists) {
    languages_.store(languages, std::memory_order_relaxed);
    customLists_.store(customLists, std::memory_order_relaxed);
  }
  void setReady(bool ready) { ready_.store(ready, std::memory_order_relaxed); }

  std::string render() const;

 private:
  static std::size_t statusIndex(int status);

  std::array<std::array<std::atomic<std::uint64_t>, kStatuses.size()>, kEndpoints.size()> requests_{};
  std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> latency_{};  // last: above every bound
  std::atomic<std::uint64_t> latencyCount_{0};
  std::atomic<std::uint64_t> latencyMicros_{0};
  std::atomic<long> inFlight_{0};
  std::atomic<long> languages_{0};
  std::atomic<long> customLists_{0};
  std::atomic<bool> ready_{false};
};

}  // namespace qm::server
