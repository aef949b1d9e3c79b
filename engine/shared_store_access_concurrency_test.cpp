// Many engines on many threads share the store with no lock of their own:
// writers replace whole bucket values while readers load them and look words
// up. A reader must only ever see a complete value that some writer stored
// (or Null after a clear), never a torn one. Run under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/orthex_checker.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

constexpr int kRounds = 300;

// Writer w stores a bucket of w+1 copies of its tag, so a reader can tell a
// whole value from a mixture.
Variant bucketOf(int writer) {
  return Variant::fromStrings(std::vector<std::u16string>(static_cast<std::size_t>(writer + 1),
                                                          u"w" + text::decimal(writer)));
}

bool isWhole(const Variant& v) {
  if (v.isEmpty() || v.isNull()) return true;
  if (!v.isArray()) return false;
  const std::vector<std::u16string> words = v.toStrings();
  if (words.empty()) return false;
  const std::u16string tag = u"w" + text::decimal(static_cast<long long>(words.size()) - 1);
  for (const auto& w : words) {
    if (w != tag) return false;
  }
  return true;
}

TEST(SharedStoreConcurrency, ReadersSeeOnlyWholeValuesWhileOthersWrite) {
  const std::u16string id = u"STORECONC_DICT";
  const std::u16string words = u"ORTHEX." + id + u".WORDS.99";
  const std::u16string phon = u"ORTHEX." + id + u".PHON.75";
  OrthexChecker::SharedProperySave(kGroup, phon, Variant::fromStrings({u"KT#c0"}));

  std::atomic<bool> torn{false};
  std::atomic<int> lookups{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 3; ++w) {
    threads.emplace_back([&, w] {
      for (int r = 0; r < kRounds; ++r) {
        OrthexChecker::SharedProperySave(kGroup, words, bucketOf(w));
        if (r % 50 == 0) OrthexChecker::ClearApplicationVariablesBySuffix(u"ORTHEX." + id + u".WORDS.");
      }
    });
  }
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      for (int r = 0; r < kRounds; ++r) {
        if (!isWhole(OrthexChecker::SharedProperyLoad(kGroup, words))) torn = true;
        // A fresh engine per request, as pages use them: each reads the
        // buckets once into its own caches.
        OrthexChecker engine;
        engine.arrDictionaryList = {id};
        const std::u16string found = engine.PhoneticSuggest(u"kat", id);
        if (found != u"|" && (found.size() < 3 || found.front() != u'w')) torn = true;
        ++lookups;
      }
    });
  }
  for (auto& t : threads) t.join();

  EXPECT_FALSE(torn);
  EXPECT_EQ(lookups, 3 * kRounds);
}

}  // namespace
}  // namespace qm::engine
