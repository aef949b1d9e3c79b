// Many request threads create components and correct queries against the same
// language dictionaries while another thread keeps rebuilding a custom word
// list in the shared store. Every answer must equal the single-threaded one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "component/querymend.h"

namespace qm {
namespace {

const std::string kFolder = QM_TEST_DATA_DIR "component/Dictionaries/";

struct Answer {
  std::string string;
  std::vector<std::string> array;
  std::string safe;
  bool operator==(const Answer&) const = default;
};

Answer ask(Querymend& q, const char* query) {
  Answer a{q.getSuggestionString(query).toUtf8(), {}, q.getSafeQuery(query).toUtf8()};
  const Variant alternatives = q.getSuggestionArray(query, 4);
  for (const auto& v : alternatives.array()) a.array.push_back(v.toUtf8());
  return a;
}

TEST(QuerymendConcurrency, ParallelRequestsMatchTheSingleThreadedAnswers) {
  const std::vector<const char*> queries{"teh cat", "teh cta", "the cat", "  black mat ", "teh darn qqqq",
                                         "cat &amp; mat", "chat le cta"};
  // The single-threaded answers; asking them also loads the languages, so the
  // threads below only read them.
  std::vector<Answer> expected;
  {
    Querymend q{Variant(kFolder)};
    for (const char* query : queries) expected.push_back(ask(q, query));
  }

  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::thread rebuilder([&] {
    Querymend q{Variant(kFolder)};
    for (int round = 0; !stop.load(); rounds = ++round) {
      const std::u16string word = u"stressword" + std::u16string(1, static_cast<char16_t>(u'a' + round % 26));
      q.addCustomDictionaryFromArray("stress", Variant::fromStrings({word, u"cat", u"teh"}), true);
      q.addCustomDictionary("sitewords.txt");
    }
  });

  constexpr int kThreads = 8;
  constexpr int kRequestsPerThread = 20;
  std::vector<std::vector<std::string>> failures(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      // Start once the store holds the custom list, so every request overlaps rebuilds.
      while (rounds.load() == 0) std::this_thread::yield();
      for (int r = 0; r < kRequestsPerThread; ++r) {
        Querymend q{Variant(kFolder)};
        const size_t i = static_cast<size_t>(t + r) % queries.size();
        if (!(ask(q, queries[i]) == expected[i])) failures[t].push_back(queries[i]);
      }
    });
  }
  for (auto& w : workers) w.join();
  stop = true;
  rebuilder.join();
  EXPECT_GT(rounds.load(), 1);

  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(failures[t].empty()) << "thread " << t << ": " << failures[t].front();
}

}  // namespace
}  // namespace qm
