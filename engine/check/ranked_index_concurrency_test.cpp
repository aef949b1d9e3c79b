#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/check/ranked_index.h"
#include "engine/orthex_checker.h"
#include "platform/shared_store.h"

namespace qm::engine {
namespace {

// Requests share one index per stored ranked text while another request may
// store a new text: every reader must get an index that answers for the text
// it was built from, and the texts it holds must stay alive.
TEST(RankedIndexConcurrencyTest, ReadersShareIndexesWhileTheTextIsReplaced) {
  const std::u16string name = u"ORTHEX.RANKEDCONCURRENCY.RANKED";
  const std::u16string texts[] = {u"ONE$TWO$THREE$", u"THREE$TWO$ONE$"};
  SharedStore::instance().save(kGroup, name, Variant(texts[0]));

  std::atomic<bool> stop = false;
  std::atomic<int> mismatches = 0;
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        const auto index = RankedIndex::forProperty(name);
        if (!index) continue;
        const auto expected = index->text().find(u"TWO$");
        if (index->firstPosition(u"TWO") != expected + 1) ++mismatches;
      }
    });
  }
  for (int round = 0; round < 2000; ++round) SharedStore::instance().save(kGroup, name, Variant(texts[round % 2]));
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qm::engine
