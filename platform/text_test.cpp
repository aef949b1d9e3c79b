/*
 * Table-driven checks of the text helpers. They cover per-unit case mapping, including characters
 * with no one-unit counterpart and surrogates passed through, and blank-only trimming. They also
 * cover UTF-8 round trips, replacement of ill-formed UTF-8, encoding of unpaired surrogates,
 * non-overlapping replacement, split and join as a scripting host behaves, and decimal down to the
 * most negative long long.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>

using namespace std::literals;

namespace qm::text {
namespace {

TEST(Text, CaseMapsOneUnitToOneUnit) {
  struct Case {
    std::u16string in, upper, lower;
  };
  const Case cases[] = {
      {u"teh Cat", u"TEH CAT", u"teh cat"},
      {u"straße", u"STRAßE", u"straße"},                  // ß has no one-unit capital
      {u"ÉCOLE été", u"ÉCOLE ÉTÉ", u"école été"},
      {u"ŠŽŒŸ šžœÿ", u"ŠŽŒŸ ŠŽŒŸ", u"šžœÿ šžœÿ"},        // the code page's extra letters
      {u"Ωμέγα", u"ΩΜΈΓΑ", u"ωμέγα"},
      {u"12,5 £$%", u"12,5 £$%", u"12,5 £$%"},
      {u"\U0001D400x", u"\U0001D400X", u"\U0001D400x"},   // surrogates pass unchanged
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUpper(c.in), c.upper) << toUtf8(c.in);
    EXPECT_EQ(toLower(c.in), c.lower) << toUtf8(c.in);
  }
  EXPECT_TRUE(isLetter(u'a'));
  EXPECT_TRUE(isLetter(u'Ж'));
  // ß maps to itself in both directions under the per-unit mapping, so it counts as having no
  // case.
  EXPECT_FALSE(isLetter(u'ß'));
  EXPECT_FALSE(isLetter(u'7'));
  EXPECT_FALSE(isLetter(u'\''));
}

TEST(Text, TrimRemovesOnlyBlanks) {
  EXPECT_EQ(trim(u"  a b  "), u"a b");
  // Tab and newline are not U+0020, so they stay.
  EXPECT_EQ(trim(u"\ta\n"), u"\ta\n");
  EXPECT_EQ(trim(u"   "), u"");
  EXPECT_EQ(trim(u""), u"");
  EXPECT_EQ(trimLeft(u"  a  "), u"a  ");
  EXPECT_EQ(trimRight(u"  a  "), u"  a");
}

TEST(Text, Utf8RoundTripsValidText) {
  // The s literal keeps the embedded NUL in the length, and fromUtf8 copies it back through its
  // ASCII path.
  const std::u16string samples[] = {u"", u"plain", u"é€ß", u"日本語", u"\U0001F600 \U0010FFFF", u"a\0b"s};
  for (const auto& s : samples) EXPECT_EQ(fromUtf8(toUtf8(s)), s);
  EXPECT_EQ(toUtf8(u"€"), "\xE2\x82\xAC");
  EXPECT_EQ(toUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Text, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // One replacement per maximal ill-formed subsequence: C0 never starts a sequence, so C0 and AF
  // cost one each; ED accepts a second byte only up to 9F, so each of ED A0 80 costs one; F0 9F 98
  // is a valid prefix cut off by the end, so one.
  const Case cases[] = {
      {"a\xFFz", u"a\uFFFDz"},
      {"\xC3", u"\uFFFD"},                         // truncated at the end
      {"\xE2\x82z", u"\uFFFDz"},                   // truncated: one replacement, z kept
      {"\xC0\xAF", u"\uFFFD\uFFFD"},               // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80\x80", u"\uFFFD\uFFFD"},               // stray continuation bytes
      {"\xF0\x9F\x98", u"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(fromUtf8(c.in), c.out) << c.in;
}

TEST(Text, UnpairedSurrogatesEncodeAsReplacement) {
  EXPECT_EQ(toUtf8(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(toUtf8(std::u16string(1, 0xDC00)), "\xEF\xBF\xBD");
  // Low before high is not a pair, so each unit is encoded alone as the three bytes of U+FFFD.
  EXPECT_EQ(toUtf8(std::u16string{0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Text, ReplaceAll) {
  EXPECT_EQ(replaceAll(u"aaa", u"aa", u"b"), u"ba");  // left to right, no overlap
  EXPECT_EQ(replaceAll(u"x’y’", u"’", u"'"), u"x'y'");
  EXPECT_EQ(replaceAll(u"abc", u"", u"z"), u"abc");
  EXPECT_EQ(replaceAll(u"abab", u"ab", u""), u"");
  EXPECT_EQ(replaceAll(u"a", u"a", u"aa"), u"aa");  // replacement is not rescanned
}

TEST(Text, SplitAsAScriptingHostDoes) {
  using V = std::vector<std::u16string>;
  EXPECT_EQ(split(u"", u"|"), V{});
  EXPECT_EQ(split(u"a", u"|"), V{u"a"});
  EXPECT_EQ(split(u"a|b||c", u"|"), (V{u"a", u"b", u"", u"c"}));
  EXPECT_EQ(split(u"|", u"|"), (V{u"", u""}));
  EXPECT_EQ(split(u"k#1|2", u"#"), (V{u"k", u"1|2"}));
  EXPECT_EQ(split(u"a\r\nb\r\n", u"\r\n"), (V{u"a", u"b", u""}));
  // Because empty pieces are kept, splitting and joining with the same separator rebuilds
  // non-empty input exactly.
  EXPECT_EQ(join(split(u"a||b", u"|"), u"|"), u"a||b");
  EXPECT_EQ(join({}, u","), u"");
}

TEST(Text, SearchesAndDecimal) {
  EXPECT_TRUE(contains(u"http://x", u"://"));
  EXPECT_FALSE(contains(u"abc", u"d"));
  EXPECT_TRUE(startsWith(u"APP_CUSTOM_X", u"APP_CUSTOM_"));
  EXPECT_TRUE(endsWith(u"en.dic", u".dic"));
  EXPECT_FALSE(endsWith(u"c", u".dic"));
  EXPECT_EQ(decimal(0), u"0");
  EXPECT_EQ(decimal(97), u"97");
  EXPECT_EQ(decimal(-256), u"-256");
  // The magnitude of LLONG_MIN does not fit in long long; decimal negates in unsigned arithmetic,
  // and this case checks that path.
  EXPECT_EQ(decimal(LLONG_MIN), u"-9223372036854775808");
}

}  // namespace
}  // namespace qm::text
