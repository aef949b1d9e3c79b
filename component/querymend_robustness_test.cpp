// Hostile and random queries against the bundled English dictionary: every
// query call must answer (never throw, crash or hang) and keep its limits.
// Run under AddressSanitizer in CI, this is the query path's fuzz test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "component/querymend.h"

namespace qm {
namespace {

std::u16string randomQuery(std::mt19937& rng) {
  static const std::vector<std::u16string> pieces = {
      u"a",   u"e",    u"t",    u"q",     u"Z",      u" ",      u"  ",   u"'",     u"\u2019", u"`",
      u"-",   u".",    u",",    u";",     u"!",      u"?",      u"\"",   u"(",     u")",      u"<",
      u">",   u"/",    u"@",    u"&",     u"#",      u"|",      u"$",    u"%",     u"\u00a3", u"1",
      u"9",   u"\t",   u"\r\n", u"\n",    u"&amp;",  u"&#65;",  u"&nbsp;", u"http://", u"www.", u"<b>",
      u"</a>", u"\u00e9", u"\u00df", u"\u03a9", u"\U0001F600", u"e.g.", u"teh", u"recieve", u"don't",
      u"WORLD", u"qiuck", u"brwn", u"cat,dog", u"a|b", u"*CUSTOM", u"+*", u"=========="};
  std::uniform_int_distribution<std::size_t> count(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::u16string query;
  for (std::size_t n = count(rng); n > 0; --n) query += pieces[pick(rng)];
  return query;
}

TEST(QuerymendRobustness, RandomQueriesAlwaysAnswer) {
  Querymend qm(Variant(QM_SOURCE_DIR "Dictionaries/"));
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int> limit(-3, 40);
  for (int i = 0; i < 1500; ++i) {
    const Variant query(randomQuery(rng));
    SCOPED_TRACE(query.toUtf8());
    EXPECT_TRUE(qm.getSuggestionString(query).isString());
    EXPECT_TRUE(qm.getSafeQuery(query).isString());
    const int max = limit(rng);
    const Variant alternatives = qm.getSuggestionArray(query, Variant(max));
    ASSERT_TRUE(alternatives.isArray());
    EXPECT_LE(alternatives.array().size(), static_cast<std::size_t>(std::max(max, 1)));
  }
}

// These inputs go past the default limits. For example, 20000 letters, or "teh " 3000 times (12000
// characters), exceed the default query length of 4096 and may raise 110; the lone 0xD800 and
// 0xDC00 are unpaired UTF-16 surrogates.
TEST(QuerymendRobustness, LongAndDegenerateQueriesAnswer) {
  Querymend qm(Variant(QM_SOURCE_DIR "Dictionaries/"));
  const std::vector<std::u16string> queries = {
      std::u16string(20000, u'a'),                   // one enormous word
      std::u16string(20000, u'\''),                  // nothing but apostrophes
      [] { std::u16string s; for (int i = 0; i < 3000; ++i) s += u"a'"; return s; }(),
      [] { std::u16string s; for (int i = 0; i < 3000; ++i) s += u"teh "; return s; }(),
      std::u16string(5000, u'<') + u">",
      std::u16string(1, char16_t{0xD800}) + u" unpaired " + std::u16string(1, char16_t{0xDC00}),
  };
  // At the default limits each call answers or raises a limit's error (110
  // to 113); with the limits lifted, each answers.
  const auto answersOrHitsALimit = [](const std::function<void()>& call) {
    // An Error outside 110 to 113 fails the expectation, and any other exception escapes and fails
    // the test.
    try {
      call();
    } catch (const Error& e) {
      EXPECT_TRUE(e.number() >= 110 && e.number() <= 113) << e.what();
    }
  };
  // This component lifts the query length to 1048576 and the suggestion work to 2^30 but keeps the
  // default result size. Every call on it must answer, so here any throw fails the test.
  Querymend unbounded(Variant(QM_SOURCE_DIR "Dictionaries/"));
  unbounded.setMaxQueryLength(Variant(1 << 20));
  unbounded.setMaxSuggestionWork(Variant(1 << 30));
  for (const auto& q : queries) {
    const Variant query(q);
    answersOrHitsALimit([&] { EXPECT_TRUE(qm.getSuggestionString(query).isString()); });
    answersOrHitsALimit([&] { EXPECT_TRUE(qm.getSafeQuery(query).isString()); });
    answersOrHitsALimit([&] { EXPECT_LE(qm.getSuggestionArray(query, Variant(5)).array().size(), 5u); });
    EXPECT_TRUE(unbounded.getSuggestionString(query).isString());
    EXPECT_TRUE(unbounded.getSafeQuery(query).isString());
    EXPECT_LE(unbounded.getSuggestionArray(query, Variant(5)).array().size(), 5u);
  }
}

}  // namespace
}  // namespace qm
