// Many clients at once against one service while an admin replaces a site
// word list and another client reads the metrics: every answer is whole and
// correct, and nothing races (this test also runs under ThreadSanitizer).
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/service.h"

// Debian's cpp-httplib is a prebuilt library, not compiled with
// ThreadSanitizer: the sanitizer sees the memcpy and memcmp it calls but not
// the locks and atomics that order them (in its std::regex and locale use),
// and reports races that are not there. Our own code stays fully checked.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }

namespace qm::server {
namespace {

// Lists kept in this process, or in a folder that a watcher thread reads
// while the requests run.
class ServiceConcurrencyTest : public ::testing::TestWithParam<bool> {};

TEST_P(ServiceConcurrencyTest, ClientsListReplacementAndMetricsTogether) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qm_concurrency_site_lists_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  ServiceOptions options;
  if (GetParam()) {
    options.siteLists = folder.string();
    options.siteListsPollMs = 50;
  }
  options.dictionaries = QM_TEST_DATA_DIR "server/Dictionaries/";
  options.port = 0;
  options.threads = 6;
  options.accessLog = nullptr;
  options.adminToken = "concurrency-test-token";
  Service service(options);
  const int port = service.bind();
  std::thread serving([&] { service.serve(); });

  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 4; ++t) {
    clients.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", port);
      for (int i = 0; i < 40; ++i) {
        auto r = (i + t) % 2 ? c.Get("/v1/correct?q=teh%20qiuck%20fox")
                             : c.Post("/v1/correct", R"({"q":"teh qiuck fox","lang":"english"})", "application/json");
        if (!r || r->status != 200 ||
            nlohmann::json::parse(r->body, nullptr, false).value("corrected", "") != "the quick fox") {
          ++wrong;
        }
      }
    });
  }
  clients.emplace_back([&] {
    httplib::Client c("127.0.0.1", port);
    httplib::Headers auth{{"Authorization", "Bearer concurrency-test-token"}};
    for (int i = 0; i < 20; ++i) {
      auto r = c.Put("/v1/custom/shop", auth, "[\"word" + std::to_string(i) + "\"]", "application/json");
      if (!r || r->status != 200) ++wrong;
    }
  });
  clients.emplace_back([&] {
    httplib::Client c("127.0.0.1", port);
    for (int i = 0; i < 20; ++i) {
      auto r = c.Get("/metrics");
      if (!r || r->status != 200 || r->body.find("querymend_ready 1") == std::string::npos) ++wrong;
    }
  });
  for (auto& c : clients) c.join();
  EXPECT_EQ(wrong.load(), 0);

  httplib::Client c("127.0.0.1", port);
  auto last = c.Get("/v1/check?word=word19");
  ASSERT_TRUE(last);
  EXPECT_NE(last->body.find("\"correct\":true"), std::string::npos) << last->body;
  service.stop();
  serving.join();
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(InMemoryOrInAFolder, ServiceConcurrencyTest, ::testing::Bool());

}  // namespace
}  // namespace qm::server
