/*
 * Stress tests for bucketView and the engine's lookups under threads. Threads ask for views of one
 * long-lived bucket and of short-lived ones, or check words while another thread keeps rewriting
 * the stored dictionary. Each thread counts misses in its own slot, so no counter is shared, and
 * the counts are read only after every thread is joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/check/bucket_views.h"
#include "engine/orthex_checker.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

// The bucket holds the stem followed by each number, e.g. makeBucket(3, u"T") gives "T0", "T1",
// "T2".
std::shared_ptr<const Array> makeBucket(int words, const std::u16string& stem) {
  std::vector<std::u16string> bucket;
  for (int i = 0; i < words; ++i) bucket.push_back(stem + text::decimal(i));
  return Variant::fromStrings(std::move(bucket)).arrayPtr();
}

// Many engines on many threads share one view per bucket, while other
// buckets come and go (and their views are swept out).
TEST(BucketViewsConcurrencyTest, ThreadsShareOneViewPerBucket) {
  const auto shared = makeBucket(2000, u"Word");
  constexpr int kThreads = 4;
  std::vector<std::shared_ptr<const SortedWords>> seen(kThreads);
  std::vector<int> misses(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 600; ++round) {
        auto view = bucketView(shared, ViewCase::Lower);
        // The first view a thread gets; every later one must be the same object while `shared`
        // lives.
        if (!seen[t]) seen[t] = view;
        // The lower-cased view of "Word0".."Word1999" holds "word0".."word1999", so every round
        // from 0 to 599 finds its word.
        if (view != seen[t] || !view->contains(u"word" + text::decimal(round))) ++misses[t];
        // A bucket that lives briefly, as a rebuilt dictionary's does.
        const auto transient = makeBucket(3, u"T");
        // Each transient bucket dies at the end of its round, so views of dead buckets pile up
        // until a sweep; a new bucket at a reused address must still get a view of its own words.
        if (!bucketView(transient, ViewCase::Exact)->contains(u"T2")) ++misses[t];
      }
    });
  }
  // The vectors are written without synchronisation, so they are read only after every join.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(misses[t], 0);
    EXPECT_EQ(seen[t], seen[0]);
  }
}

TEST(BucketViewsConcurrencyTest, EnginesCheckWhileTheStoreIsRewritten) {
  const std::u16string id = u"CHECK_CONCURRENCY";
  const auto save = [&](const std::vector<std::u16string>& words) {
    OrthexChecker::SharedProperySave(kGroup, u"ORTHEX." + id + u".WORDS.77", Variant::fromStrings(words));
  };
  // "MacDonald" sorts before "Macabre" as written but after it lowered, so the case-insensitive
  // lookups need the re-sorted view.
  save({u"MacDonald", u"Macabre", u"Mace", u"Mach"});
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // Each save stores a new bucket that still holds the four words, so the readers' lookups must
    // succeed whichever version they meet.
    for (int i = 0; !stop; ++i) save({u"MacDonald", u"Macabre", u"Mace", u"Mach", u"M" + text::decimal(i)});
  });
  std::vector<std::thread> readers;
  std::vector<int> misses(3, 0);
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&, t] {
      for (int round = 0; round < 300; ++round) {
        // A fresh engine each round, so each one looks the bucket up in the store instead of
        // reusing an earlier engine's state.
        OrthexChecker engine;
        engine.arrDictionaryList.push_back(id);
        engine.ignoreCaseMistakes(Variant(true));
        if (!engine.SpellCheck(u"MACDONALD") || !engine.SpellCheck(u"Macdonald")) ++misses[t];
      }
    });
  }
  for (auto& reader : readers) reader.join();
  // The writer is stopped only after the readers finish, so it rewrites throughout their checks.
  stop = true;
  writer.join();
  for (int t = 0; t < 3; ++t) EXPECT_EQ(misses[t], 0);
}

}  // namespace
}  // namespace qm::engine
