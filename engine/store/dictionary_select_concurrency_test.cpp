#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "engine/orthex_checker.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

namespace stdfs = std::filesystem;
using Words = std::vector<std::u16string>;

// Many requests at once, each with its own engine, select one language and
// rebuild one custom array. Each bucket a reader sees must be a whole bucket
// of one build (or the reset value), never a mixture.
TEST(DictionaryConcurrency, ConcurrentLoadsAndRebuildsKeepBucketsWhole) {
  const stdfs::path dir = stdfs::temp_directory_path() / ("qm_dictionary_concurrency_" + std::to_string(::getpid()));
  stdfs::remove_all(dir);
  stdfs::create_directories(dir);
  stdfs::copy_file(QM_TEST_DATA_DIR "dictionaries/english.dic", dir / "t_shared.dic");
  const std::u16string folder = text::fromUtf8(dir.string() + "/");

  const std::vector<Words> lists = {{u"apple", u"apply", u"banana"}, {u"avocado", u"almond"}};
  const std::vector<Words> aBuckets = {{u"apple", u"apply"}, {u"almond", u"avocado"}};
  std::atomic<int> failures{0};

  auto request = [&](int worker) {
    for (int round = 0; round < 40; ++round) {
      OrthexChecker engine;
      engine.DictionaryPath(Variant(folder));
      if (!engine.AddDictionary(u"t_shared").isTrue()) ++failures;
      const Words& list = lists[(worker + round) % 2];
      if (!engine.LoadDictArrayCustom_From_Array(u"t_shared", Variant::fromStrings(list), true).isTrue()) ++failures;
      const Variant seen = OrthexChecker::SharedProperyLoad(kGroup, u"ORTHEX.APP_CUSTOM_ARRAY_T_SHARED.WORDS.97");
      if (seen.isArray()) {
        const Words words = seen.toStrings();
        if (words != aBuckets[0] && words != aBuckets[1]) ++failures;
      } else if (!(seen == Variant(u""))) {
        ++failures;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int worker = 0; worker < 4; ++worker) threads.emplace_back(request, worker);
  for (auto& t : threads) t.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_TRUE(OrthexChecker::SharedProperyLoad(kGroup, u"ORTHEX.t_shared.LOADED").isTrue());
  EXPECT_EQ(OrthexChecker::SharedProperyLoad(kGroup, u"ORTHEX.t_shared.WORDS.97").toStrings(),
            (Words{u"apple", u"apply"}));
  stdfs::remove_all(dir);
}

// Two requests that load the same dictionary write the same buckets; a third
// request reading meanwhile must never find a bucket emptied between the two.
TEST(DictionaryConcurrency, RebuildingTheSameContentNeverShowsAnEmptiedBucket) {
  const std::u16string section = u"apple\r\napply\r\n+++++++++\r\nbanana";
  OrthexChecker::StoreDictionaryIndex(section, u"t_steady.WORDS.");
  std::atomic<bool> done{false};
  std::atomic<int> emptied{0};
  std::thread writer([&] {
    for (int round = 0; round < 200; ++round) OrthexChecker::StoreDictionaryIndex(section, u"t_steady.WORDS.");
    done = true;
  });
  std::thread reader([&] {
    while (!done) {
      if (!OrthexChecker::SharedProperyLoad(kGroup, u"ORTHEX.t_steady.WORDS.97").isArray()) ++emptied;
      if (!OrthexChecker::SharedProperyLoad(kGroup, u"ORTHEX.t_steady.WORDS.98").isArray()) ++emptied;
    }
  });
  writer.join();
  reader.join();
  EXPECT_EQ(emptied.load(), 0);
}

}  // namespace
}  // namespace qm::engine
