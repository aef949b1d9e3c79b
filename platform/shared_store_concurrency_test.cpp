#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/shared_store.h"
#include "platform/text.h"

namespace qm {
namespace {

// Writers keep replacing the same properties with whole arrays while readers
// load them; every value a reader sees must be one some writer saved, whole.
TEST(SharedStoreConcurrency, ReadersSeeWholeValuesWhileWritersReplaceThem) {
  SharedStore& store = SharedStore::instance();
  constexpr int kProperties = 8, kWriters = 3, kReaders = 4, kRounds = 300, kLength = 50;
  const std::u16string group = u"concurrency_test";
  auto name = [](int p) { return u"P." + text::decimal(p); };

  std::atomic<bool> stop{false};
  std::atomic<int> readersReady{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      while (readersReady.load() < kReaders) std::this_thread::yield();  // make the phases overlap
      for (int r = 0; r < kRounds; ++r) {
        const int p = (r + w) % kProperties;
        // Every element of one array carries the same tag, so a torn array shows.
        const std::u16string tag = text::decimal(w * kRounds + r);
        store.save(group, name(p), Variant::fromStrings(std::vector<std::u16string>(kLength, tag)));
        if (r % 50 == 0) store.save(u"group." + text::decimal(r), u"x", r);  // new groups appear meanwhile
      }
    });
  }
  for (int t = 0; t < kReaders; ++t) {
    threads.emplace_back([&, t] {
      readersReady.fetch_add(1);
      while (!stop.load(std::memory_order_relaxed)) {
        for (int p = 0; p < kProperties; ++p) {
          const Variant v = store.load(group, name((p + t) % kProperties));
          if (v.isEmpty()) continue;
          const Array& a = v.array();
          ASSERT_EQ(a.size(), static_cast<std::size_t>(kLength));
          for (const Variant& e : a) ASSERT_TRUE(e == a.front());
        }
        ASSERT_LE(store.names(group).size(), static_cast<std::size_t>(kProperties));
      }
    });
  }
  for (int w = 0; w < kWriters; ++w) threads[w].join();
  stop = true;
  for (std::size_t i = kWriters; i < threads.size(); ++i) threads[i].join();

  EXPECT_EQ(store.names(group).size(), static_cast<std::size_t>(kProperties));
  for (int p = 0; p < kProperties; ++p) EXPECT_TRUE(store.load(group, name(p)).isArray());
}

}  // namespace
}  // namespace qm
