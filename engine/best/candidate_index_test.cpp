#include "engine/best/candidate_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/phonetic/phonetic_key.h"
#include "engine/store/dictionary_snapshot.h"
#include "platform/text.h"

namespace qm::best {
namespace {

const std::vector<std::u16string> kWords = {u"the",     u"quick",    u"brown", u"fox",     u"Paris",
                                            u"paris's", u"phonetic", u"there", u"through", u"a"};

std::set<std::u16string> near(const CandidateIndex& index, std::u16string_view typo, int deletes = 2) {
  std::vector<std::uint32_t> ids;
  index.nearWords(typo, deletes, ids);
  std::set<std::u16string> out;
  for (auto id : ids) out.insert(std::u16string(index.word(id)));
  return out;
}

TEST(CandidateIndex, ReachesEveryWordWithinTwoEdits) {
  const CandidateIndex index(kWords, u"THE$\r\nTHERE$\r\nQUICK$\r\n");
  const struct {
    const char16_t* typo;
    const char16_t* word;
  } cases[] = {
      {u"teh", u"the"},           // swap
      {u"qiuck", u"quick"},       // swap
      {u"quikc", u"quick"},       // swap at the end
      {u"qvick", u"quick"},       // substitution
      {u"qvicc", u"quick"},       // two substitutions
      {u"brwn", u"brown"},        // deletion
      {u"bbroown", u"brown"},     // two insertions
      {u"fonetic", u"phonetic"},  // substitution and deletion
      {u"paris", u"Paris"},       // small letters find any case
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(near(index, c.typo).count(c.word)) << text::toUtf8(c.typo);
  }
  // Three edits away, and one-letter typo deletions miss the two-edit words.
  EXPECT_FALSE(near(index, u"qvjcc").count(u"quick"));
  EXPECT_FALSE(near(index, u"qvicc", 1).count(u"quick"));
}

TEST(CandidateIndex, KnowsRanksWordsAndSoundAlikes) {
  const CandidateIndex index(kWords, u"THE$\r\nTHERE$\r\nQUICK$\r\n");
  std::uint32_t id = 0;
  ASSERT_TRUE(index.contains(u"there", &id));
  EXPECT_EQ(index.word(id), u"there");
  EXPECT_EQ(index.rank(id), 2u);
  ASSERT_TRUE(index.contains(u"brown", &id));
  EXPECT_EQ(index.rank(id), 0u);
  EXPECT_TRUE(index.hasRanks());
  EXPECT_FALSE(index.contains(u"thr"));
  EXPECT_FALSE(index.contains(u""));
  // Possessives are left out of the index.
  EXPECT_FALSE(index.contains(u"paris's"));

  std::vector<std::uint32_t> ids;
  index.soundAlikes(engine::phonetic::key(u"fonetik"), ids);
  std::vector<std::u16string> words;
  for (auto i : ids) words.emplace_back(index.word(i));
  EXPECT_NE(std::find(words.begin(), words.end(), u"phonetic"), words.end());
}

// The best rank among the ranked words that start with a prefix and are at
// least so many letters longer.
TEST(CandidateIndex, FindsTheBestRankedLongerWordOfAPrefix) {
  const CandidateIndex index({u"the", u"there", u"theres", u"thermal", u"Thermos", u"thesis", u"quick"},
                             u"QUICK$\r\nTHESIS$\r\nTHERMOS$\r\nTHERE$\r\nTHE$\r\n");
  EXPECT_EQ(index.bestRankedExtension(u"the", 2), 2u);   // thesis (2) before thermos (3) and there (4)
  EXPECT_EQ(index.bestRankedExtension(u"ther", 2), 3u);  // Thermos, in any case; thermal is unranked
  EXPECT_EQ(index.bestRankedExtension(u"ther", 4), 0u);
  EXPECT_EQ(index.bestRankedExtension(u"there", 1), 0u);  // theres is unranked
  EXPECT_EQ(index.bestRankedExtension(u"x", 1), 0u);
  EXPECT_EQ(CandidateIndex({}, u"").bestRankedExtension(u"the", 1), 0u);
}

TEST(CandidateIndex, EmptyAndHostileInputFindNothing) {
  const CandidateIndex empty({}, u"");
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_FALSE(empty.hasRanks());
  EXPECT_TRUE(near(empty, u"word").empty());

  const CandidateIndex index(kWords, u"$$\r\n$QUICK");
  EXPECT_TRUE(near(index, std::u16string(5000, u'x')).empty());
  EXPECT_TRUE(near(index, u"").empty());
}

// The shared index follows the snapshot last published for a dictionary: one
// index per snapshot, a new one for each rebuild, built from that build alone.
TEST(CandidateIndex, OneSharedIndexPerPublishedSnapshot) {
  const std::u16string id = u"T_BEST_SNAPSHOT_KEY";
  const auto publish = [&](const std::vector<std::u16string>& words) {
    auto snapshot = std::make_shared<engine::DictionarySnapshot>();
    Array bucket;
    for (const auto& w : words) bucket.emplace_back(w);
    snapshot->words[7] = std::make_shared<const Array>(std::move(bucket));
    engine::publishSnapshot(id, std::move(snapshot));
  };
  EXPECT_EQ(CandidateIndex::forDictionary(id), nullptr);  // nothing published

  publish({u"plover", u"zzyzx"});
  const auto first = CandidateIndex::forDictionary(id);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CandidateIndex::forDictionary(id), first);

  publish({u"plover", u"kubectl"});  // as many words, another build
  const auto second = CandidateIndex::forDictionary(id);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->contains(u"kubectl"));
  EXPECT_FALSE(second->contains(u"zzyzx"));
  EXPECT_TRUE(first->contains(u"zzyzx"));  // a holder of the old index keeps its build whole

  engine::publishSnapshot(id, std::make_shared<const engine::DictionarySnapshot>());
  EXPECT_EQ(CandidateIndex::forDictionary(id), nullptr);
}

}  // namespace
}  // namespace qm::best
