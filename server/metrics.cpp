/*
 * Counts each answered request by endpoint and status, sorts its latency into a fixed histogram,
 * and renders these along with the in-flight, dictionary and readiness gauges as Prometheus text.
 * observe maps names and statuses onto fixed indexes, so an unknown value falls into a shared slot
 * instead of adding a series, and render walks the same arrays. All counters are relaxed atomics,
 * so observe and render may run at once, and a render taken mid-observe may show a request in the
 * counts but not yet in the histogram.
 */
#include "server/metrics.h"

#include <cstdio>

namespace qm::server {

// A linear search over the 14 names. An unknown name falls back to a second call with "other",
// which is in the list, so the recursion ends there at index 12.
std::size_t Metrics::endpointIndex(std::string_view name) {
  for (std::size_t i = 0; i < kEndpoints.size(); ++i) {
    if (kEndpoints[i] == name) return i;
  }
  return endpointIndex("other");
}

// Statuses outside the list share the last slot, shown as "other".
std::size_t Metrics::statusIndex(int status) {
  // The loop stops before the last slot, the 0 sentinel. A 304 from a revalidated answer is not in
  // the list, so it reaches index 16 and is shown as "other".
  for (std::size_t i = 0; i + 1 < kStatuses.size(); ++i) {
    if (kStatuses[i] == status) return i;
  }
  return kStatuses.size() - 1;
}

void Metrics::observe(std::size_t endpoint, int status, double seconds) {
  // The caller passes an index rather than a name, so an out-of-range one is folded into "other"
  // to keep the array access in bounds.
  if (endpoint >= kEndpoints.size()) endpoint = endpointIndex("other");
  requests_[endpoint][statusIndex(status)].fetch_add(1, std::memory_order_relaxed);
  std::size_t bucket = 0;
  while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
  latency_[bucket].fetch_add(1, std::memory_order_relaxed);
  latencyCount_.fetch_add(1, std::memory_order_relaxed);
  // Kept as whole microseconds, rounded to the nearest; 0.0012345 s adds 1235. render divides the
  // sum by 1e6.
  latencyMicros_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6 + 0.5), std::memory_order_relaxed);
}

std::string Metrics::render() const {
  std::string out;
  char line[256];
  out += "# HELP querymend_requests_total Requests answered, by endpoint and HTTP status.\n";
  out += "# TYPE querymend_requests_total counter\n";
  for (std::size_t e = 0; e < kEndpoints.size(); ++e) {
    for (std::size_t s = 0; s < kStatuses.size(); ++s) {
      const auto n = requests_[e][s].load(std::memory_order_relaxed);
      // A pair that was never observed is left out, so a series appears only from its first
      // request.
      if (n == 0) continue;
      const std::string status = kStatuses[s] == 0 ? "other" : std::to_string(kStatuses[s]);
      // %.*s with an explicit length, because a string_view is not null-terminated.
      std::snprintf(line, sizeof line, "querymend_requests_total{endpoint=\"%.*s\",status=\"%s\"} %llu\n",
                    static_cast<int>(kEndpoints[e].size()), kEndpoints[e].data(), status.c_str(),
                    static_cast<unsigned long long>(n));
      out += line;
    }
  }
  out += "# HELP querymend_request_duration_seconds Time from a request's arrival to its answer.\n";
  out += "# TYPE querymend_request_duration_seconds histogram\n";
  // Prometheus buckets are cumulative: 3 requests in bucket 0 and 2 in bucket 1 print le="0.0001"
  // 3 and le="0.00025" 5.
  std::uint64_t cumulative = 0;
  for (std::size_t b = 0; b < kBuckets.size(); ++b) {
    cumulative += latency_[b].load(std::memory_order_relaxed);
    std::snprintf(line, sizeof line, "querymend_request_duration_seconds_bucket{le=\"%g\"} %llu\n", kBuckets[b],
                  static_cast<unsigned long long>(cumulative));
    out += line;
  }
  // Adds the overflow slot, so +Inf counts every observation read here, including those above 2.5
  // s.
  cumulative += latency_[kBuckets.size()].load(std::memory_order_relaxed);
  std::snprintf(line, sizeof line, "querymend_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n",
                static_cast<unsigned long long>(cumulative));
  out += line;
  std::snprintf(line, sizeof line, "querymend_request_duration_seconds_sum %.6f\n",
                static_cast<double>(latencyMicros_.load(std::memory_order_relaxed)) / 1e6);
  out += line;
  std::snprintf(line, sizeof line, "querymend_request_duration_seconds_count %llu\n",
                static_cast<unsigned long long>(latencyCount_.load(std::memory_order_relaxed)));
  out += line;
  out += "# HELP querymend_requests_in_flight Requests being answered now.\n";
  out += "# TYPE querymend_requests_in_flight gauge\n";
  out += "querymend_requests_in_flight " + std::to_string(inFlight_.load(std::memory_order_relaxed)) + "\n";
  out += "# HELP querymend_dictionaries_loaded Dictionaries in the process-wide store, by kind.\n";
  out += "# TYPE querymend_dictionaries_loaded gauge\n";
  out += "querymend_dictionaries_loaded{kind=\"language\"} " +
         std::to_string(languages_.load(std::memory_order_relaxed)) + "\n";
  out += "querymend_dictionaries_loaded{kind=\"custom\"} " +
         std::to_string(customLists_.load(std::memory_order_relaxed)) + "\n";
  out += "# HELP querymend_ready 1 once the dictionaries are loaded and requests are answered.\n";
  out += "# TYPE querymend_ready gauge\n";
  out += std::string("querymend_ready ") + (ready_.load(std::memory_order_relaxed) ? "1" : "0") + "\n";
  return out;
}

}  // namespace qm::server
