/*
 * Holds RankedIndex to the answer of a plain search for the word followed by "$": worked cases,
 * random texts over a tiny alphabet, words past kMaxSuffix, and the process-wide cache behind
 * forProperty.
 */
#include "engine/check/ranked_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/orthex_checker.h"
#include "platform/shared_store.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

// The reference answer: the 1-based offset of the word plus "$" found by a plain search, or 0 when
// absent.
std::size_t plainPosition(std::u16string_view text, std::u16string_view word) {
  const auto at = text.find(std::u16string(word) + u"$");
  return at == std::u16string_view::npos ? 0 : at + 1;
}

TEST(RankedIndexTest, FindsFirstOccurrenceAlsoAsTailOfLongerWord) {
  const std::u16string text = u"THE$OTHER$CAT$AT$\r\nDOG$A$B$\r\nCAT$";
  const RankedIndex index(text);
  struct Case {
    std::u16string_view word;
    std::size_t position;
  } cases[] = {
      {u"THE", 1},  {u"HER", 7},     {u"CAT", 11}, {u"AT", 12},   {u"DOG", 20}, {u"A", 24},
      {u"$CAT", 10}, {u"AT$CAT", 0}, {u"", 4},     {u"\nDOG", 19}, {u"DOGS", 0}, {u"OTHER$CAT", 5},
      {u"X", 0},
  };
  // In this text "AT" gives 12, the tail of CAT at offset 11, not the lone AT at 14. The empty
  // word matches the first "$" at offset 3, so it gives 4. "$CAT", "\nDOG" and "OTHER$CAT" hold a
  // boundary and go to the plain search.
  for (const auto& c : cases) {
    EXPECT_EQ(index.firstPosition(c.word), c.position) << qm::text::toUtf8(c.word);
    EXPECT_EQ(index.firstPosition(c.word), plainPosition(text, c.word)) << qm::text::toUtf8(c.word);
  }
}

// The index must give exactly the plain search's answer, whatever the text:
// small alphabets force many shared tails, repeated words and line breaks.
TEST(RankedIndexTest, AgreesWithPlainSearchOnRandomTexts) {
  std::mt19937 random(12345);
  const std::u16string alphabet = u"AB$\r\n";
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const int length = std::uniform_int_distribution<int>(0, round < 250 ? 60 : 400)(random);
    // Every third round draws only from "AB$", so texts without line breaks are covered too.
    for (int i = 0; i < length; ++i)
      text += alphabet[std::uniform_int_distribution<std::size_t>(0, round % 3 == 0 ? 2 : 4)(random)];
    const RankedIndex index(text);
    for (int probe = 0; probe < 40; ++probe) {
      std::u16string word;
      // Even probes cut up to 12 characters out of the text, so many are found; odd probes are
      // random words.
      if (probe % 2 == 0 && !text.empty()) {
        const std::size_t from = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
        word = text.substr(from, std::uniform_int_distribution<std::size_t>(0, 12)(random));
      } else {
        const int wordLength = std::uniform_int_distribution<int>(0, 6)(random);
        for (int i = 0; i < wordLength; ++i) word += alphabet[std::uniform_int_distribution<std::size_t>(0, 4)(random)];
      }
      ASSERT_EQ(index.firstPosition(word), plainPosition(text, word))
          << "text " << qm::text::toUtf8(text) << " word " << qm::text::toUtf8(word);
    }
  }
}

TEST(RankedIndexTest, WordsLongerThanTheCapAndRepetitiveTextsStayExact) {
  // 69 characters: only the last 64 of its segment are indexed, so the full word takes the plain
  // search.
  std::u16string longWord(RankedIndex::kMaxSuffix + 5, u'Q');
  std::u16string text;
  // The repeated segments yield the same suffixes again; insert skips each one already stored, so
  // the first offset stays the answer.
  for (int i = 0; i < 2000; ++i) text += u"A$";
  text += longWord + u"$" + longWord.substr(3) + u"$";
  const RankedIndex index(text);
  // A$A and A$Q hold a mark and search plainly; A$Q gives 0 since no "$" follows the first Q.
  for (std::u16string_view word : {std::u16string_view(longWord), std::u16string_view(longWord).substr(3),
                                   std::u16string_view(longWord).substr(0, RankedIndex::kMaxSuffix), std::u16string_view(u"A$A"),
                                   std::u16string_view(u"A$Q")})
    EXPECT_EQ(index.firstPosition(word), plainPosition(text, word)) << word.size();
}

TEST(RankedIndexTest, ForPropertyFollowsTheStoredValue) {
  const std::u16string name = u"ORTHEX.RANKEDINDEXTEST.RANKED";
  EXPECT_EQ(RankedIndex::forProperty(name), nullptr);
  SharedStore::instance().save(kGroup, name, Variant(u"ONE$TWO$"));
  const auto first = RankedIndex::forProperty(name);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->firstPosition(u"TWO"), 5u);
  EXPECT_EQ(RankedIndex::forProperty(name), first) << "indexed once per stored value";

  SharedStore::instance().save(kGroup, name, Variant(u"TWO$"));
  const auto second = RankedIndex::forProperty(name);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->firstPosition(u"TWO"), 1u);
  EXPECT_EQ(first->firstPosition(u"TWO"), 5u) << "an index keeps its own text alive";

  // Each value fails the non-empty string test, so forProperty returns null.
  for (const Variant& v : {Variant::null(), Variant(u""), Variant(3.0)}) {
    SharedStore::instance().save(kGroup, name, v);
    EXPECT_EQ(RankedIndex::forProperty(name), nullptr);
  }
}

}  // namespace
}  // namespace qm::engine
