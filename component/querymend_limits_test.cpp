// The limits that bound one query call: query length, the whole query inside
// one cut, the suggestion work and the size of the answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "component/querymend.h"
#include "component/test_support.h"
#include "platform/text.h"

namespace qm {
namespace {

using test_support::errorOf;
using test_support::utf8;

// english.dic holds: black cat cut darn day heck mat on quota sat tea ten the
const std::string kFolder = QM_TEST_DATA_DIR "component/Dictionaries/";

using Strings = std::vector<std::string>;

// Every query call, so that a limit is shown to hold for all three.
std::vector<std::function<void()>> queryCalls(Querymend& q, const std::u16string& query) {
  return {[&q, query] { q.getSuggestionString(Variant(query)); },
          [&q, query] { q.getSuggestionArray(Variant(query), Variant(1025)); },
          [&q, query] { q.getSafeQuery(Variant(query)); }};
}

std::u16string repeated(std::u16string_view piece, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class QueryLimitsTest : public ::testing::Test {
 protected:
  Querymend q{Variant(text::fromUtf8(kFolder))};
};

TEST_F(QueryLimitsTest, DefaultsAndSetters) {
  EXPECT_EQ(q.getMaxQueryLength().toNumber(), 4096);
  EXPECT_EQ(q.getMaxResultSize().toNumber(), 8 * 1024 * 1024);
  EXPECT_EQ(q.getMaxSuggestionWork().toNumber(), 131072);
  q.setMaxQueryLength(Variant(20));
  EXPECT_EQ(q.getMaxQueryLength().toNumber(), 20);
  // Anything but a whole number of at least 1 is refused and keeps the limit.
  for (const Variant& bad : {Variant(0), Variant(-3), Variant(1.5), Variant(u"many"), Variant(), Variant::null(),
                             Variant(1e300)}) {
    EXPECT_EQ(errorOf([&] { q.setMaxQueryLength(bad); }), kInvalidArgument);
    EXPECT_EQ(errorOf([&] { q.setMaxResultSize(bad); }), kInvalidArgument);
    EXPECT_EQ(errorOf([&] { q.setMaxSuggestionWork(bad); }), kInvalidArgument);
  }
  EXPECT_EQ(q.getMaxQueryLength().toNumber(), 20);
}

TEST_F(QueryLimitsTest, AQueryOverTheLengthLimitIsAnError) {
  // At the limit the query is answered; one character more is error 110,
  // counted before entities are decoded.
  const std::u16string atLimit = u"teh" + repeated(u" cat", 1023);
  ASSERT_EQ(atLimit.size(), 4095u);
  EXPECT_EQ(q.getSuggestionString(Variant(atLimit + u"!")).toText(), u"the" + repeated(u" cat", 1023) + u"!");
  for (const auto& call : queryCalls(q, atLimit + u"! ")) EXPECT_EQ(errorOf(call), 110);
  for (const auto& call : queryCalls(q, repeated(u"&#38;", 820))) EXPECT_EQ(errorOf(call), 110);
  q.setMaxQueryLength(Variant(7));
  EXPECT_EQ(q.getSuggestionString(Variant(u"teh cat")).toText(), u"the cat");
  EXPECT_EQ(errorOf([&] { q.getSuggestionString(Variant(u"teh cats")); }), 110);
}

TEST_F(QueryLimitsTest, AQueryLongerThanOneCutIsAnErrorNotPartOfAnAnswer) {
  q.setMaxQueryLength(Variant(1 << 20));
  // 15000 tokens end before "dog": answering would silently drop it.
  const std::u16string query = repeated(u"cat ", 7500) + u"dog";
  for (const auto& call : queryCalls(q, query)) EXPECT_EQ(errorOf(call), 111);
  // One token fewer fits, and is answered whole.
  const std::u16string fits = repeated(u"cat ", 7499) + u"teh";
  EXPECT_EQ(q.getSuggestionString(Variant(fits)).toText(), repeated(u"cat ", 7499) + u"the");
}

TEST_F(QueryLimitsTest, SuggestionWorkIsBoundedPerQuery) {
  // A word of n letters costs (n + 10)^2 units: "teh" 169, "cta" 169.
  q.setMaxSuggestionWork(Variant(338));
  EXPECT_EQ(q.getSuggestionString(Variant(u"teh cta")).toText(), u"the cat");
  // The budget is per query, not per component.
  EXPECT_EQ(q.getSuggestionString(Variant(u"teh cta")).toText(), u"the cat");
  EXPECT_EQ(errorOf([&] { q.getSuggestionString(Variant(u"teh cta teh")); }), 112);
  EXPECT_EQ(errorOf([&] { q.getSuggestionArray(Variant(u"teh cta teh")); }), 112);
  // The safe query asks for no suggestions, so the budget never binds there.
  EXPECT_EQ(q.getSafeQuery(Variant(u"teh cta teh")).toText(), u"");
  // Words too long to get suggestions cost nothing.
  EXPECT_EQ(errorOf([&] { q.getSuggestionString(Variant(u"teh cta " + std::u16string(101, u'x'))); }), 0);
}

// One word's suggestions are a piece of work of their own, in either mode:
// what a query or an earlier word spent is not charged again.
TEST_F(QueryLimitsTest, SuggestionWorkIsBoundedPerWordSuggestion) {
  q.setMaxSuggestionWork(Variant(338));
  for (const char16_t* mode : {u"classic", u"best"}) {
    q.setMode(Variant(mode));
    EXPECT_EQ(q.getSuggestionString(Variant(u"teh cta")).toText(), u"the cat");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(errorOf([&] { q.getWordSuggestions(Variant(u"cta")); }), 0) << i;
  }
  // A word that costs more than the limit on its own is refused in both.
  q.setMaxSuggestionWork(Variant(168));
  for (const char16_t* mode : {u"classic", u"best"}) {
    q.setMode(Variant(mode));
    EXPECT_EQ(errorOf([&] { q.getWordSuggestions(Variant(u"cta")); }), 112);
  }
}

// Queries of up to 1 KiB with up to 20 misspelt words answer as they do with
// no bound at all.
TEST_F(QueryLimitsTest, DefaultsNeverBindOnASearchBoxQuery) {
  Querymend unbounded{Variant(text::fromUtf8(kFolder))};
  unbounded.setMaxQueryLength(Variant(1 << 30));
  unbounded.setMaxResultSize(Variant(1 << 30));
  unbounded.setMaxSuggestionWork(Variant(1 << 30));
  const std::u16string longWord = std::u16string(99, u'q') + u"u";
  const std::vector<std::u16string> queries = {
      repeated(u"teh cta ", 10) + repeated(u"&amp; <b>cat</b> ", 30),   // 20 misspelt short words
      repeated(longWord + u" ", 10),                                  // 10 misspelt 100-letter words
      u"teh " + repeated(std::u16string(49, u'b') + u"a ", 19) + u"cta",  // 20 misspelt 50-letter words
  };
  for (const auto& query : queries) {
    ASSERT_LE(query.size(), 1024u);
    EXPECT_EQ(q.getSuggestionString(Variant(query)).toText(), unbounded.getSuggestionString(Variant(query)).toText());
    EXPECT_EQ(utf8(q.getSuggestionArray(Variant(query), Variant(1025))),
              utf8(unbounded.getSuggestionArray(Variant(query), Variant(1025))));
  }
}

TEST_F(QueryLimitsTest, TheResultSizeGivesFewerAlternativesOrAnError) {
  const Strings all = utf8(q.getSuggestionArray(Variant(u"teh cta"), Variant(1025)));
  ASSERT_EQ(all, (Strings{"the cat", "ten cat", "the cut", "tea cat", "ten cut", "tea cut"}));
  q.setMaxResultSize(Variant(20));
  EXPECT_EQ(utf8(q.getSuggestionArray(Variant(u"teh cta"), Variant(1025))), (Strings{"the cat", "ten cat"}));
  q.setMaxResultSize(Variant(7));
  EXPECT_EQ(utf8(q.getSuggestionArray(Variant(u"teh cta"), Variant(1025))), (Strings{"the cat"}));
  q.setMaxResultSize(Variant(6));
  EXPECT_EQ(errorOf([&] { q.getSuggestionArray(Variant(u"teh cta"), Variant(1025)); }), 113);
  EXPECT_EQ(errorOf([&] { q.getSuggestionString(Variant(u"teh cta")); }), 113);
}

}  // namespace
}  // namespace qm
