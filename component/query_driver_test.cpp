/*
 * Tests the pure query-driver functions with small hand-built tables and a fake engine, with no
 * spelling engine involved. The walk is checked four ways: against a full expected listing for one
 * table, for limit clamping and its write-back, for the weight ceiling, and against a slow
 * reference walk on random tables. The other helpers are each checked against a table of cases. No
 * test shares state with another.
 */
#include "component/query_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "platform/error.h"

namespace qm::query {
namespace {

using Strings = std::vector<std::u16string>;

// Entry k holds n one-letter alternatives "a", "b" and so on, so {3, 2} gives {{a, b, c}, {a, b}};
// only the sizes matter to the walk.
Alternatives tableOfSizes(const std::vector<int>& sizes) {
  Alternatives table;
  for (int n : sizes) {
    std::vector<std::u16string> entry;
    for (int k = 0; k < n; ++k) entry.push_back(std::u16string(1, static_cast<char16_t>(u'a' + k)));
    table.push_back(std::move(entry));
  }
  return table;
}

// The walk exactly as defined: a linear novelty scan over the list and the
// sums recomputed for every entry, kept here as the reference the fast walk
// must reproduce.
Combinations referenceWalk(const Alternatives& alternatives, long limit) {
  // m counts results beyond the all-zero vector: a limit of 3 gives m = 2, clamped to 0..1024.
  long m = limit - 1;
  if (m < 0) m = 0;
  if (m > 1024) m = 1024;
  Combinations list{Choice(alternatives.size(), 0)};
  if (m == 0) return list;
  // Levels 0 to 64 are expanded, so weights up to 65 can appear.
  for (long level = 0; level <= 64; ++level) {
    // The bound is fixed before the scan, so vectors pushed at this level (weight level + 1) wait
    // for the next level to be expanded.
    const size_t last = list.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
      if (sumOfArray(list[i]) != level) continue;
      for (size_t j = 0; j < alternatives.size(); ++j) {
        Choice cand = list[i];
        ++cand[j];
        if (isNewCombination(cand, list) && isCombinationInRange(cand, alternatives)) {
          list.push_back(cand);
          // The walk stops as soon as m vectors follow the first, so the list ends at size m + 1.
          if (static_cast<long>(list.size()) - 1 >= m) return list;
        }
      }
    }
  }
  return list;
}

TEST(RankCombinations, WalksThreePositionsByWeightThenEarlierVectorThenPosition) {
  // 3 × 2 × 3 = 18 vectors exist, the heaviest weighing 2 + 1 + 2 = 5; all of them are listed.
  const Alternatives table = tableOfSizes({3, 2, 3});
  const Combinations expected{
      {0, 0, 0},                                                    // weight 0
      {1, 0, 0}, {0, 1, 0}, {0, 0, 1},                              // weight 1
      {2, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {0, 0, 2},        // weight 2
      {2, 1, 0}, {2, 0, 1}, {1, 1, 1}, {1, 0, 2}, {0, 1, 2},        // weight 3
      {2, 1, 1}, {2, 0, 2}, {1, 1, 2},                              // weight 4
      {2, 1, 2},                                                    // weight 5
  };
  long limit = 1025;
  EXPECT_EQ(rankCombinations(table, limit), expected);
  // The write-back is the clamped limit less one, 1024, not the 17 vectors actually found after
  // the first.
  EXPECT_EQ(limit, 1024);

  // A smaller limit is a prefix of the same walk.
  for (long asked : {1L, 2L, 4L, 9L, 17L, 18L, 19L}) {
    long l = asked;
    const Combinations got = rankCombinations(table, l);
    const size_t n = std::min<size_t>(static_cast<size_t>(asked), expected.size());
    EXPECT_EQ(got, Combinations(expected.begin(), expected.begin() + static_cast<long>(n))) << asked;
    EXPECT_EQ(l, asked - 1);
  }
}

TEST(RankCombinations, LimitIsClampedToOneThrough1025) {
  // 40 × 40 = 1600 exceeds 1025, so the cap is reached; -5 and 0 clamp up to one result and a
  // write-back of 0.
  const Alternatives table = tableOfSizes({40, 40});  // 1600 vectors available
  const std::vector<std::pair<long, size_t>> cases{{-5, 1}, {0, 1}, {1, 1}, {3, 3}, {1025, 1025}, {5000, 1025}};
  for (const auto& [asked, size] : cases) {
    long limit = asked;
    EXPECT_EQ(rankCombinations(table, limit).size(), size) << asked;
    EXPECT_EQ(limit, static_cast<long>(size) - 1) << asked;
  }
}

TEST(RankCombinations, EmptyTableGivesOneEmptyVector) {
  long limit = 3;
  // With no positions there is nothing to increment, so only the empty all-zero vector comes back.
  EXPECT_EQ(rankCombinations({}, limit), Combinations{Choice{}});
}

TEST(RankCombinations, StopsAfterWeight65) {
  // One position with 100 alternatives: the walk reaches index 65, no further.
  long limit = 1025;
  const Combinations got = rankCombinations(tableOfSizes({100}), limit);
  ASSERT_EQ(got.size(), 66u);
  EXPECT_EQ(got.back(), Choice{65});
}

TEST(RankCombinations, MatchesTheReferenceWalkOnRandomTables) {
  // A fixed seed keeps the rounds repeatable; zero positions and an asked value of -1 are among
  // the cases drawn.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    std::vector<int> sizes(std::uniform_int_distribution<int>(0, 6)(rng));
    for (int& s : sizes) s = std::uniform_int_distribution<int>(1, 5)(rng);
    const long asked = std::uniform_int_distribution<long>(-1, 120)(rng);
    const Alternatives table = tableOfSizes(sizes);
    long limit = asked;
    EXPECT_EQ(rankCombinations(table, limit), referenceWalk(table, asked)) << "round " << round;
  }
}

TEST(RankCombinations, LongQueryFillsTheListWithDistinctVectors) {
  // Thousands of positions, each with two alternatives: the list fills from
  // the weight-1 and weight-2 vectors without repeats.
  const Alternatives table = tableOfSizes(std::vector<int>(3000, 2));
  long limit = 5000;
  const Combinations got = rankCombinations(table, limit);
  // The 3000 weight-1 vectors exceed the 1024 needed after the zero vector, so the last vector has
  // weight 1.
  ASSERT_EQ(got.size(), 1025u);
  // Equal set and list sizes prove no vector repeats.
  EXPECT_EQ(std::set<Choice>(got.begin(), got.end()).size(), got.size());
  EXPECT_EQ(sumOfArray(got.back()), 1);
}

TEST(CombinationHelpers, NoveltyRangeAndSum) {
  const Alternatives table = tableOfSizes({2, 1, 3});
  EXPECT_TRUE(isCombinationInRange({1, 0, 2}, table));
  EXPECT_FALSE(isCombinationInRange({2, 0, 0}, table));
  // The middle entry holds one alternative, so index 1 is past its end.
  EXPECT_FALSE(isCombinationInRange({0, 1, 0}, table));
  EXPECT_FALSE(isCombinationInRange({0, 0, 0, 0}, table));
  EXPECT_FALSE(isCombinationInRange({-1, 0, 0}, table));

  const Combinations list{{0, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(isNewCombination({1, 0, 0}, list));
  EXPECT_TRUE(isNewCombination({0, 0, 1}, list));
  EXPECT_TRUE(isNewCombination({0, 0, 0}, {}));

  EXPECT_EQ(sumOfArray({}), 0);
  EXPECT_EQ(sumOfArray({2, 0, 3}), 5);
}

struct FakeEngine {
  std::set<std::u16string> known;
  std::map<std::u16string, Strings> suggestions;
  CheckFn check() const {
    // The blank passes, as separators must; only listed words pass otherwise.
    return [this](std::u16string_view w) { return w == u" " || known.count(std::u16string(w)) > 0; };
  }
  SuggestFn suggest() const {
    return [this](std::u16string_view w) {
      auto it = suggestions.find(std::u16string(w));
      // A word with no entry gets no suggestions, which drops it.
      return it == suggestions.end() ? Strings{} : it->second;
    };
  }
};

TEST(CollectAlternatives, ReplacesFailingTokensAndDropsThoseWithoutSuggestions) {
  // The first suggestion for "blnk" is blank once trimmed, so it counts as none and the token
  // drops to "" despite "blank" following.
  FakeEngine engine{{u"cat"}, {{u"teh", {u"the", u"ten", u"tea"}}, {u"blnk", {u" ", u"blank"}}}};
  Strings tokens{u"teh", u" ", u"cat", u" ", u"xqzv", u" ", u"blnk"};
  const Alternatives table = collectAlternatives(tokens, engine.check(), engine.suggest());
  EXPECT_EQ(tokens, (Strings{u"the", u" ", u"cat", u" ", u"", u" ", u""}));
  const Alternatives expected{{u"the", u"ten", u"tea"}, {u" "}, {u"cat"}, {u" "}, {u""}, {u" "}, {u""}};
  EXPECT_EQ(table, expected);
}

TEST(CorrectedString, EmptyWhenOnlyCaseOrOuterBlanksDiffer) {
  struct Case {
    Strings tokens;
    std::u16string input;
    std::u16string expected;
  };
  const std::vector<Case> cases{
      {{u"the", u" ", u"cat"}, u"teh cat", u"the cat"},
      {{u"the", u" ", u"cat"}, u"the cat", u""},
      {{u"the", u" ", u"cat"}, u"THE Cat", u""},
      {{u"the", u" ", u"cat"}, u"  the cat ", u""},
      {{u"the", u" ", u""}, u"teh xqzv", u"the "},  // the dropped word leaves its blank
      {{}, u"", u""},
      {{}, u"   ", u""},
      {{u"A", u" ", u"&", u" ", u"B"}, u"A &amp; B", u"A & B"},
  };
  // Input and corrected tokens are compared trimmed and upper-cased, so case-only or blank-only
  // differences give "".
  for (const auto& c : cases) EXPECT_EQ(correctedString(c.tokens, c.input), c.expected);
}

TEST(QueryChanged, ComparesTheTrimmedFirstAlternativeExactly) {
  EXPECT_FALSE(queryChanged({}, u"x"));
  EXPECT_FALSE(queryChanged({u"the cat"}, u"the cat"));
  EXPECT_FALSE(queryChanged({u"  "}, u"teh"));
  EXPECT_TRUE(queryChanged({u"the cat"}, u"teh cat"));
  // Unlike correctedString, capitals count here.
  EXPECT_TRUE(queryChanged({u"THE CAT"}, u"the cat"));
  // Only the alternative is trimmed, so a leading blank in the input counts as a change.
  EXPECT_TRUE(queryChanged({u"the cat"}, u" the cat"));
}

TEST(SafeWords, KeepsPassingWordsJoinedBySingleBlanks) {
  FakeEngine engine{{u"cat", u"dog"}, {}};
  EXPECT_EQ(safeWords({u"teh", u"cat", u"xx", u"dog"}, engine.check()), u"cat dog");
  EXPECT_EQ(safeWords({u"teh"}, engine.check()), u"");
  EXPECT_EQ(safeWords({}, engine.check()), u"");
}

TEST(ResultLimit, DefaultRoundingAndErrors) {
  EXPECT_EQ(resultLimit(Variant()), 3);
  // Halves go to even (2.5 → 2, 3.5 → 4, -2.5 → -2), huge magnitudes clamp to ±1000000, and true
  // converts to -1.
  const std::vector<std::pair<Variant, long>> cases{
      {Variant(5), 5},     {Variant(0), 0},          {Variant(-5), -5},      {Variant(2.5), 2},
      {Variant(3.5), 4},   {Variant(-2.5), -2},      {Variant(2.4999), 2},   {Variant(1e300), 1000000},
      {Variant(-1e300), -1000000}, {Variant("7"), 7}, {Variant(true), -1},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(resultLimit(value), expected) << value.toUtf8();

  // Neither text that reads as no number nor a string array converts, and both raise the type
  // mismatch.
  for (const Variant& bad : {Variant("many"), Variant::fromStrings({u"3"})}) {
    try {
      resultLimit(bad);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kTypeMismatch);
    }
  }
}

}  // namespace
}  // namespace qm::query
