// Request threads in the best mode share one candidate index per dictionary:
// the first ones race to build it while another thread keeps rebuilding a
// custom word array. Every answer must equal the single-threaded one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "component/querymend.h"
#include "platform/text.h"

namespace qm {
namespace {

const std::u16string kFolder = text::fromUtf8(QM_TEST_DATA_DIR "best/Dictionaries/");

TEST(BestModeConcurrency, ParallelFirstUsesAndRebuildsGiveTheSingleThreadedAnswers) {
  const std::vector<std::u16string> queries{u"Teh qiuck borwn fox", u"TEH cat", u"kubectl pods", u"thecity hotles"};
  const std::vector<std::string> expected{"The quick brown fox", "THE cat", "", "the city hotels"};

  std::atomic<bool> stop{false};
  std::thread rebuilder([&] {
    Querymend q{Variant(kFolder)};
    for (int i = 0; !stop && i < 200; ++i) {
      q.addCustomDictionaryFromArray(Variant(u"churn"), Variant::fromStrings({u"zzyzx", u"plover"}), Variant(true));
    }
  });
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 10; ++round) {
        Querymend q{Variant(kFolder)};
        q.setMode(Variant(u"best"));
        for (std::size_t i = 0; i < queries.size(); ++i) {
          if (q.getSuggestionString(Variant(queries[i])).toUtf8() != expected[i]) ++wrong;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  stop = true;
  rebuilder.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A site list replaced over and over between two versions: each answer must
// be that of one version. The query holds a word of each, so an answer made
// of one version's check and the other's candidates matches neither.
TEST(BestModeConcurrency, EveryReadOfOneRequestComesFromOneVersionOfAList) {
  const std::vector<std::u16string> listA{u"zorblax"};
  const std::vector<std::u16string> listB{u"zorblix"};
  const std::u16string query = u"zorblax zorblix";

  std::atomic<bool> stop{false};
  std::thread replacer([&] {
    Querymend q{Variant(kFolder)};
    for (int i = 0; !stop; ++i) {
      q.addCustomDictionaryFromArray(Variant(u"site"), Variant::fromStrings(i % 2 ? listB : listA), Variant(true));
    }
  });
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (const char16_t* mode : {u"best", u"classic", u"best"}) {
    threads.emplace_back([&, mode] {
      for (int round = 0; round < 300; ++round) {
        Querymend q{Variant(kFolder)};
        q.setMode(Variant(mode));
        q.addCustomDictionaryFromArray(Variant(u"site"), Variant::fromStrings(listA), Variant(false));
        const std::string answer = q.getSuggestionString(Variant(query)).toUtf8();
        if (answer != "zorblax zorblax" && answer != "zorblix zorblix") {
          ADD_FAILURE() << text::toUtf8(mode) << ": " << answer;
          ++wrong;
          return;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  stop = true;
  replacer.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace qm
