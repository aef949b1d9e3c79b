// Registry under concurrent readers, builders and replacers.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qm {
namespace {

// Threads that meet a missing or stale value at once build it once, and every
// one of them gets the value built for the version it asked for.
TEST(RegistryConcurrency, BuildsEachVersionOnceForAllWhoWaitForIt) {
  Registry<int> registry;
  std::atomic<int> builds{0};
  std::atomic<int> wrong{0};
  for (int version = 1; version <= 3; ++version) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
      threads.emplace_back([&] {
        const auto value = registry.getOrBuild(
            std::u16string(u"key"), [&](int v) { return v == version; },
            [&] {
              ++builds;
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
              return std::make_shared<const int>(version);
            },
            true);
        if (!value || *value != version) ++wrong;
      });
    }
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(builds.load(), 3);
  EXPECT_EQ(wrong.load(), 0);
}

// Readers never see a value half replaced, and erased or replaced values
// stay valid for as long as a reader holds them.
TEST(RegistryConcurrency, ReadersKeepWhatTheyHoldWhileOthersReplaceAndErase) {
  Registry<std::vector<int>> registry;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      registry.publish(std::u16string(u"k"), std::make_shared<const std::vector<int>>(1000, i));
      if (i % 7 == 0) registry.publish(std::u16string(u"k"), nullptr);
      if (i % 11 == 0) registry.eraseIf([](const std::u16string&, const auto&) { return true; });
      if (i % 13 == 0) {
        registry.replaceEach([](const std::u16string&, const auto&) {
          return std::make_shared<const std::vector<int>>(1000, -1);
        });
      }
    }
    stop = true;
  });
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        if (const auto v = registry.find(std::u16string_view(u"k"))) {
          if (v->size() != 1000 || v->front() != v->back()) ++torn;
        }
      }
    });
  }
  writer.join();
  for (auto& r : readers) r.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace qm
