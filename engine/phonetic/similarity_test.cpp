#include <gtest/gtest.h>

#include <string>

#include "engine/phonetic/similarity.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

struct ScoreCase {
  const char* candidate;  // UTF-8
  const char* typo;
  double score;
  const char* why;
};

void expectScores(std::initializer_list<ScoreCase> cases) {
  for (const ScoreCase& c : cases) {
    EXPECT_NEAR(similarity::score(text::fromUtf8(c.candidate), text::fromUtf8(c.typo)), c.score, 1e-9)
        << c.candidate << " for " << c.typo << ": " << c.why;
  }
}

TEST(ScoreCandidate, WorkedExamples) {
  expectScores({
      {"the", "teh", -0.3, "adjacent swap"},
      {"paris", "Paris", -2, "equal apart from case"},
      {"book", "book", -0.3, "swapping oo rebuilds the typo"},
      {"hello", "helo", -0.925, "common word, weights, equal after vowel folding"},
      {"halo", "helo", -0.72, "length bonus, equal after vowel folding"},
      {"world", "wrld", 0.275, "equal once vowels are removed"},
  });
}

// Each row is driven to its result by the step named; the arithmetic is in
// the comment so a wrong step shows which one.
TEST(ScoreCandidate, EachAdjustmentMovesTheScore) {
  expectScores({
      // 2 + 2.15 - 1 - 2.1 - 0.2, equal without vowels: -0.4
      {"The", "teh", 0.45, "a swap that changes case is no swap; first-letter case costs 2.15"},
      {"Book", "book", -2, "a case change beats the doubled-letter swap"},
      // 1 - 1.25 + 0.7 - 0.3 + 0.2, equal after vowel folding: -1.3
      {"i", "u", -0.95, "single-letter I pays 0.7 after the length bonuses"},
      // 1 + 2 - 0.05, then - 1 (no apostrophe) - 1 (step 15) - 0.5 - 0.25 (second, second-to-last)
      {"cat's", "cats", 0.2, "possessive costs 2"},
      // 1 - 0.5 + 2 - 0.05 + 0.5 (last letters differ)
      {"cats", "cat", 2.95, "only one ends in s"},
      // 1 - 0.5 + 0.1, ck/k folding: -1, vowel folding: -1.3
      {"back", "bak", -1.7, "ck and k read as c"},
      // 2 - 0.5 - 0.115, ph read as f: -1, first letters differ: +1
      {"fone", "phone", 1.385, "ph read as f"},
      // 1 - 0.105 + 0.5 (last) - 0.5 (second) - 0.25 (second-to-last) - 0.25 (third)
      {"market", "marked", 0.395, "second, second-to-last and third characters agree"},
      // 1 - 0.7 (sample listed twice) - 0.055 - 0.25 - 0.25
      {"sample", "sanple", -0.255, "common word listed twice"},
      // 1 - 0.02 + 1 (first) + 2 (space) - 1.5 (joined equals the typo)
      {"a lot", "alot", 2.48, "split candidate"},
      // 2 - 1 + 0.5; the step-15 form "x" has no second-to-last character
      {"x'.", "xbd", 1.5, "short step-15 form counts as not equal"},
  });
}

TEST(ScoreCandidate, OddInputsDoNotBreakIt) {
  // Empty words are never passed by the ranking, but must not misbehave.
  EXPECT_NO_THROW(similarity::score(u"", u"abc"));
  EXPECT_NO_THROW(similarity::score(u"abc", u""));
  EXPECT_NO_THROW(similarity::score(u"a", u"a"));
  EXPECT_NO_THROW(similarity::score(std::u16string(300, u'x'), std::u16string(299, u'y')));
}

TEST(FirstLetterCase, ClassifiesTheFirstCharacter) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  for (const Case& c : {Case{u"Apple", u"U"}, Case{u"apple", u"L"}, Case{u"\u00C9t\u00E9", u"U"},
                        Case{u"\u00E9t\u00E9", u"L"}, Case{u"3com", u"1"}, Case{u"'s", u"1"}, Case{u"", u"L"}}) {
    EXPECT_EQ(similarity::firstLetterCase(c.text), c.expected) << text::toUtf8(c.text);
  }
}

TEST(EditDistance, Levenshtein) {
  struct Case {
    std::u16string s, t;
    long expected;
  };
  const std::u16string longA(100, u'a');
  for (const Case& c : {Case{u"", u"abc", 3}, Case{u"abc", u"", 3}, Case{u"abc", u"abc", 0},
                        Case{u"kitten", u"sitting", 3}, Case{u"flaw", u"lawn", 2}, Case{u"teh", u"the", 2},
                        Case{u"Abc", u"abc", 1},  // exact code comparison
                        Case{longA, longA + u"b", 1}, Case{std::u16string(80, u'a'), std::u16string(70, u'b'), 80}}) {
    EXPECT_EQ(similarity::editDistance(c.s, c.t), c.expected) << text::toUtf8(c.s) << " / " << text::toUtf8(c.t);
  }
}

TEST(MinOfThree, SmallestWherever) {
  EXPECT_EQ(similarity::minOfThree(1, 2, 3), 1);
  EXPECT_EQ(similarity::minOfThree(3, 1, 2), 1);
  EXPECT_EQ(similarity::minOfThree(3, 2, 1), 1);
  EXPECT_EQ(similarity::minOfThree(-5, -5, 0), -5);
}

}  // namespace
}  // namespace qm::engine
