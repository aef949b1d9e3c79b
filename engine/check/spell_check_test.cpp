/*
 * Tests the single-word check and its dictionary lookups against buckets written straight into the
 * process-wide store under fresh ids. One table walks binSpellCheck's rules in order, each case
 * labelled with its rule's number. Further tests cover the engine options, punctuation stripping
 * across several dictionaries, checks with no dictionary, huge inputs, unknown dictionaries,
 * case-insensitive lookups, per-engine bucket caching, malformed buckets, SortedWords views and
 * the looks-like patterns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/check/bucket_views.h"
#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

using Words = std::vector<std::u16string>;

// A dictionary id of its own for every call: the store is process-wide.
std::u16string uniqueId() {
  // Counts up for the life of the process, so no two calls give the same id and no test reads
  // another's buckets.
  static std::atomic<int> next{0};
  return u"CHECK_TEST_" + text::decimal(next++);
}

// Files the words in the store in bucket form (per first-letter code, binary
// order), as the dictionary builder does.
void storeBuckets(const std::u16string& id, const Words& words) {
  std::map<int, Words> buckets;
  // FirstLetterCode is the code the lookup takes from a word's first letter, so each word lands in
  // the bucket searched for it.
  for (const auto& word : words) buckets[OrthexChecker::FirstLetterCode(word)].push_back(word);
  for (auto& [code, bucket] : buckets) {
    // Storing again under the same id replaces only the buckets whose codes occur in the new
    // words.
    std::sort(bucket.begin(), bucket.end());
    OrthexChecker::SharedProperySave(kGroup, u"ORTHEX." + id + u".WORDS." + text::decimal(code),
                                     Variant::fromStrings(bucket));
  }
}

std::u16string selectDictionary(OrthexChecker& engine, const Words& words) {
  const std::u16string id = uniqueId();
  storeBuckets(id, words);
  // Appended last, so binSpellCheck, which walks the list backwards, asks this dictionary first.
  engine.arrDictionaryList.push_back(id);
  return id;
}

struct Options {
  bool allCaps = true;
  bool caseMistakes = false;
  bool numeric = true;
  bool html = true;
  bool email = true;
  bool web = true;
};

struct RuleCase {
  const char* why;
  std::u16string word;
  bool expected;
  bool startOfSentence = false;
  Options options = {};
  bool stripPunctuation = true;
};

// Each case is decided by the rule it names: the same word flips when that
// rule's option is off or its condition is not met.
TEST(SpellCheckTest, EachRuleDecidesItsOwnCases) {
  // Traced: "darn," passes the banned check, which compares the whole lower-cased word, comma
  // included, and the dictionary then takes it once the comma is stripped. "iPhone" at sentence
  // start fails the safe word's capital test and then the lower-case start rule. "mAiLtO" passes
  // because the mailto rule comes before the start rule. "cAt" misses because only a capital first
  // letter is lowered, unless the case option makes the lookup ignore case.
  const RuleCase cases[] = {
      {"0: typographic apostrophe", u"don\u2019t", true},
      {"0: left quote and accents", u"don\u2018t", true},
      {"0: grave accent", u"don`t", true},
      {"0: acute accent", u"don\u00B4t", true},
      {"0+12c: typographic double quotes stripped", u"\u201Ccat\u201D", true},
      {"1: blanks only", u"   ", true},
      {"1: empty", u"", true},
      {"2: banned", u"darn", false},
      {"2: banned before all capitals", u"DARN", false},
      {"2: banned compared untrimmed", u"darn,", true},
      {"3: tag", u"<b>", true},
      {"3: off", u"<b>", false, false, {.allCaps = false, .html = false}},
      {"5: abbreviation", u"NASA", true},
      {"5: off", u"NASA", false, false, {.allCaps = false}},
      {"5: apostrophe", u"NASA'S", false},
      {"5: one character", u"Q", false},
      {"6: safe word", u"iPhone", true},
      {"6: safe word needs its capital at sentence start", u"iPhone", false, true},
      {"6: safe word any case", u"IPHONE", true, true, {.allCaps = false, .caseMistakes = true}},
      {"6: safe word exact without case option", u"Iphone", false, false, {.allCaps = false}},
      {"7: mailto", u"mAiLtO", true, true, {.allCaps = false}},
      {"8: lower case at sentence start", u"cat", false, true},
      {"8: capital at sentence start", u"Cat", true, true},
      {"8: case option lifts it", u"cat", true, true, {.caseMistakes = true}},
      {"9: pound", u"\u00A3x", true, false, {.allCaps = false}},
      {"9: percent", u"x%", true},
      {"9: off", u"x%", false, false, {.numeric = false}},
      {"10: e-mail", u"jo@example.uk", true},
      {"10: off", u"jo@example.uk", false, false, {.email = false}},
      {"11: two dots", u"e.g.", true},
      {"11: .com", u"acme.com", true},
      {"11: .co", u"acme.co", false},
      {"11: www.", u"www.acme", true},
      {"11: off", u"e.g.", false, false, {.web = false}},
      {"12a: in dictionary", u"cat", true},
      {"12b: capital first letter", u"Cat", true},
      {"12b: capital inside", u"cAt", false},
      {"12a: capital inside with case option", u"cAt", true, false, {.caseMistakes = true}},
      {"12c: trailing comma", u"cat,", true},
      {"12c: leading bracket", u"(cat", true},
      {"12c: stripping is off", u"cat,", false, false, {}, false},
      {"13: unknown word", u"zzyzx", false},
  };
  for (const RuleCase& c : cases) {
    OrthexChecker engine;
    engine.ignoreAllCaps(Variant(c.options.allCaps));
    engine.ignoreCaseMistakes(Variant(c.options.caseMistakes));
    engine.IgnoreNumeric(Variant(c.options.numeric));
    engine.IgnoreHTML(Variant(c.options.html));
    engine.IgnoreEmailAddresses(Variant(c.options.email));
    engine.IgnoreWebAddresses(Variant(c.options.web));
    // The empty entry, as a banned-words file ending in a line break leaves,
    // matches only the empty word, which rule 1 accepts first.
    engine.UnSafeWords(Variant::fromStrings({u"Darn", u""}));
    engine.SafeWords(Variant::fromStrings({u"iPhone"}));
    // darn is also in the dictionary, so only the banned rule can reject it.
    selectDictionary(engine, {u"cat", u"darn", u"don't"});
    // The case option goes both to the engine and into the call, because the lookup reads the
    // engine's flag and the rules read the argument.
    EXPECT_EQ(engine.binSpellCheck(c.word, c.startOfSentence, c.stripPunctuation, c.options.caseMistakes),
              c.expected)
        << c.why;
  }
}

TEST(SpellCheckTest, SpellCheckUsesTheEngineOptions) {
  OrthexChecker engine;
  selectDictionary(engine, {u"cat"});
  EXPECT_TRUE(engine.SpellCheck(u"cat,"));  // punctuation stripped
  EXPECT_TRUE(engine.SpellCheck(u"Cat"));   // never at sentence start
  // Lowering its capital first letter gives "caT", still not stored; with the case option the
  // lookup lowers the whole word.
  EXPECT_FALSE(engine.SpellCheck(u"CaT"));
  engine.ignoreCaseMistakes(Variant(true));
  EXPECT_TRUE(engine.SpellCheck(u"CaT"));
}

// Each dictionary visited strips one more character from each end.
TEST(SpellCheckTest, BracketsAndCommaNeedTwoDictionaries) {
  OrthexChecker engine;
  selectDictionary(engine, {u"cat"});
  // The one dictionary strips "(" and the final comma, leaving "cat)", which misses.
  EXPECT_FALSE(engine.SpellCheck(u"(cat),"));
  selectDictionary(engine, {u"dog"});
  // The dog dictionary, selected last, is asked first and strips to "cat)"; the cat dictionary
  // then strips the bracket and finds "cat".
  EXPECT_TRUE(engine.SpellCheck(u"(cat),"));
}

// A dictionary accepts every word without a cased letter, so the rules for
// punctuation and for words without letters decide only when none is selected.
TEST(SpellCheckTest, WithoutDictionariesOnlyTheAcceptRulesAccept) {
  OrthexChecker engine;
  engine.ignoreAllCaps(Variant(false));
  engine.IgnoreNumeric(Variant(false));
  // With no dictionary the loop in binSpellCheck never runs, so any word the earlier rules do not
  // take is rejected: "--" has two characters and "/" is not in the punctuation set.
  for (const char16_t* rejected : {u"cat", u"--", u"42", u"/", u"Q"}) {
    EXPECT_FALSE(engine.SpellCheck(rejected)) << text::toUtf8(rejected);
  }
  // Taken by the blank rule, the single-punctuation rule after trimming (the ellipsis and the two
  // code-page characters) or the mailto rule.
  for (const char16_t* accepted : {u"", u"   ", u".", u" \u2026 ", u"\u009D", u"\u008D", u"\u00BF", u"mailto"}) {
    EXPECT_TRUE(engine.SpellCheck(accepted)) << text::toUtf8(accepted);
  }
  engine.ignoreAllCaps(Variant(true));
  // A word without a cased letter equals its own upper case, so the all-caps rule takes any such
  // word of two or more characters; "/" has one.
  EXPECT_TRUE(engine.SpellCheck(u"--"));
  EXPECT_TRUE(engine.SpellCheck(u"//"));
  EXPECT_FALSE(engine.SpellCheck(u"/"));
  engine.IgnoreNumeric(Variant(true));
  EXPECT_TRUE(engine.SpellCheck(u"42"));

  selectDictionary(engine, {u"cat"});
  engine.ignoreAllCaps(Variant(false));
  engine.IgnoreNumeric(Variant(false));
  // The dictionary accepts "/" because it has no cased letter, before any bucket is read.
  EXPECT_TRUE(engine.SpellCheck(u"/"));
}

// A long word shaped to trouble a backtracking engine, in every test that
// uses a regular expression or a scan; the benchmark shows the time is linear.
TEST(SpellCheckTest, HugeWordsAreCheckedWithoutFault) {
  const std::u16string many(100000, u'a');
  // The first case has no ">", which ends the HTML test before the pattern runs. The dashes before
  // "@" make the anchored e-mail pattern fail. The trailing "!" fails its last-letter test before
  // the pattern runs. Only the plain letters case matches.
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"<" + many, false},
      {u"<" + many + u">", true},
      {u"<" + text::replaceAll(many, u"a", u"<a") + u"!", false},
      {u"a" + std::u16string(100000, u'-') + u"@a" + std::u16string(100000, u'.') + u"a", false},
      {many + u"@" + many + u"." + many + u"!", false},
      {many + u"@" + many + u"." + many, true},
  };
  OrthexChecker engine;
  // Off, so the words with two dots are not accepted by the web rule and the e-mail verdict
  // stands.
  engine.IgnoreWebAddresses(Variant(false));
  selectDictionary(engine, {u"cat"});
  for (const auto& [word, expected] : cases) EXPECT_EQ(engine.SpellCheck(word), expected) << word.size();
}

TEST(WordInDictionaryTest, UnknownDictionaryIsASubscriptError) {
  OrthexChecker engine;
  selectDictionary(engine, {u"cat"});
  try {
    // The id is not selected, so its position is -1 and reading its word row raises the subscript
    // error.
    engine.wordInDictionary(u"cat", false, u"NOT_SELECTED");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kSubscriptOutOfRange);
  }
  EXPECT_THROW(engine.wordInDictionaryAnyCase(u"cat", u"NOT_SELECTED"), Error);
  // A word without a cased letter is accepted before the dictionary is sought.
  EXPECT_TRUE(engine.wordInDictionaryExact(u"42", u"NOT_SELECTED"));
}

// With MacDonald, Macabre, Mace and Mach stored, binary order of the words
// and of their lower-cased forms differ.
TEST(WordInDictionaryTest, CaseInsensitiveLookupsFindEveryStoredWord) {
  const Words words = {u"MacDonald", u"Macabre", u"Mace", u"Mach", u"apple", u"Zebra", u"\u00C9mile"};
  OrthexChecker engine;
  const std::u16string id = selectDictionary(engine, words);
  for (const auto& word : words) {
    // The any-case lookup searches the lower-cased view of the lower-letter bucket, then of the
    // upper-letter bucket, so every case form is found.
    for (const auto& form : {word, text::toLower(word), text::toUpper(word)}) {
      EXPECT_TRUE(engine.wordInDictionaryAnyCase(form, id)) << text::toUtf8(form);
    }
  }
  EXPECT_FALSE(engine.wordInDictionaryAnyCase(u"macdonalds", id));
  EXPECT_TRUE(engine.wordInDictionaryExact(u"MacDonald", id));
  EXPECT_FALSE(engine.wordInDictionaryExact(u"macdonald", id));
  engine.ignoreCaseMistakes(Variant(true));
  for (const auto& word : words) {
    // With the case option the plain lookup lowers the word but keeps the bucket of its first
    // letter as given, so keeping that letter finds the word whatever case the rest takes.
    for (const auto& rest : {text::toLower(word.substr(1)), text::toUpper(word.substr(1))}) {
      EXPECT_TRUE(engine.wordInDictionaryExact(word.substr(0, 1) + rest, id)) << text::toUtf8(word);
    }
  }
  // Only the word's own bucket is searched: "apple" is filed under "a".
  EXPECT_FALSE(engine.wordInDictionaryExact(u"APPLE", id));
  // "macdonald" asks the lower-letter bucket, and "MacDonald" is filed under the capital.
  EXPECT_FALSE(engine.wordInDictionaryExact(u"macdonald", id));
  EXPECT_TRUE(engine.wordInDictionaryAnyCase(u"APPLE", id));
}

TEST(WordInDictionaryTest, BucketsAreReadOncePerEngine) {
  OrthexChecker engine;
  const std::u16string id = selectDictionary(engine, {u"cat"});
  ASSERT_TRUE(engine.wordInDictionaryExact(u"cat", id));
  ASSERT_FALSE(engine.wordInDictionaryAnyCase(u"Dog", id));
  // Replaces the c bucket with "cow" and fills the d bucket; the first engine keeps what it
  // loaded, the absent d bucket included.
  storeBuckets(id, {u"cow", u"dog"});
  EXPECT_TRUE(engine.wordInDictionaryExact(u"cat", id));
  EXPECT_FALSE(engine.wordInDictionaryExact(u"cow", id));
  EXPECT_FALSE(engine.wordInDictionaryAnyCase(u"Dog", id));

  // A new engine reads the new buckets, and their own lower-cased views.
  OrthexChecker next;
  next.arrDictionaryList.push_back(id);
  EXPECT_FALSE(next.wordInDictionaryExact(u"cat", id));
  EXPECT_TRUE(next.wordInDictionaryAnyCase(u"COW", id));
  EXPECT_TRUE(next.wordInDictionaryAnyCase(u"Dog", id));
}

TEST(WordInDictionaryTest, BucketsThatAreNotWordListsHoldNothing) {
  OrthexChecker engine;
  const std::u16string id = uniqueId();
  engine.arrDictionaryList.push_back(id);
  // A bucket holding a plain string instead of a list holds no words.
  OrthexChecker::SharedProperySave(kGroup, u"ORTHEX." + id + u".WORDS.99", Variant(u""));
  OrthexChecker::SharedProperySave(kGroup, u"ORTHEX." + id + u".WORDS.98",
                                   Variant(Array{Variant(3), Variant::null(), Variant(u"bat")}));
  EXPECT_FALSE(engine.wordInDictionaryExact(u"cat", id));
  EXPECT_FALSE(engine.wordInDictionaryAnyCase(u"cat", id));
  EXPECT_TRUE(engine.wordInDictionaryExact(u"bat", id));
  EXPECT_TRUE(engine.wordInDictionaryAnyCase(u"BAT", id));
  EXPECT_FALSE(engine.wordInDictionaryAnyCase(u"BUT", id));
}

TEST(SortedWordsTest, ViewsAreSortedAndSearchable) {
  // A NUL inside a word must not end it: "Ma\0b" sorts after "Ma" and before "Macabre".
  const std::u16string withNul(u"Ma\u0000b", 4);
  const Array bucket = {Variant(u"MacDonald"), Variant(u"Macabre"), Variant(u"Mace"),
                        Variant(2),            Variant(u"Ma"),      Variant(withNul)};
  const SortedWords lower(bucket, true);
  std::vector<std::u16string> entries;
  for (std::size_t i = 0; i < lower.size(); ++i) entries.emplace_back(lower[i]);
  // The number entry comes out as an empty word, which sorts first, so the exact view below also
  // holds "".
  EXPECT_EQ(entries, (Words{u"", u"ma", std::u16string(u"ma\u0000b", 4), u"macabre", u"macdonald", u"mace"}));
  // Words that tie on their first four units are told apart in full.
  const SortedWords exact(bucket, false);
  for (const Variant& entry : bucket) {
    if (entry.isString()) {
      EXPECT_TRUE(exact.contains(entry.string())) << text::toUtf8(entry.string());
    }
  }
  EXPECT_TRUE(exact.contains(u""));
  // Prefixes, a shorter NUL-ended form, a case variant and a longer word must all miss.
  for (const std::u16string_view absent :
       {std::u16string_view(u"M"), std::u16string_view(u"Mac"), std::u16string_view(u"Ma\u0000", 3),
        std::u16string_view(u"Macabr"), std::u16string_view(u"macabre"), std::u16string_view(u"Maced")}) {
    EXPECT_FALSE(exact.contains(absent)) << text::toUtf8(absent);
  }

  const auto shared = std::make_shared<const Array>(bucket);
  EXPECT_EQ(bucketView(shared, ViewCase::Lower), bucketView(shared, ViewCase::Lower));  // made once, then shared
  EXPECT_NE(bucketView(shared, ViewCase::Lower), bucketView(shared, ViewCase::Exact));
}

TEST(LooksLikeTest, PatternsOfTheNonWordRules) {
  struct Case {
    std::u16string word;
    bool numeric, html, email, web;
  };
  const Case cases[] = {
      {u"cat", false, false, false, false},
      {u"a1", true, false, false, false},
      {u"$", true, false, false, false},
      {u"<b>", false, true, false, false},
      {u"<>", false, false, false, false},
      {u"<<>", false, true, false, false},
      {u"x<\n>y", false, true, false, false},
      {u"><a", false, false, false, false},
      {u"jo@example.uk", false, false, true, false},
      {u"jo.smith@mail.example.com", false, false, true, true},
      {u"1jo@example.uk", true, false, false, false},
      {u"jo@example.uk\n", false, false, false, false},
      {u"j@example.uk", false, false, false, false},
      {u"jo@example.u", false, false, false, false},
      {u"e.g.", false, false, false, true},
      {u"acme.net", false, false, false, true},
      {u"acme.de", false, false, false, true},
      {u"acme.COM", false, false, false, false},
      {u"acme.uk", false, false, false, false},
      {u"http://acme", false, false, false, false},
      {u"http://acme.x", false, false, false, true},
      {u"WWW.acme", false, false, false, true},
      {u".", false, false, false, false},
  };
  for (const Case& c : cases) {
    const std::string w = text::toUtf8(c.word);
    EXPECT_EQ(OrthexChecker::looksNumeric(c.word), c.numeric) << w;
    EXPECT_EQ(OrthexChecker::looksLikeHTML(c.word), c.html) << w;
    EXPECT_EQ(OrthexChecker::looksLikeEmail(c.word), c.email) << w;
    EXPECT_EQ(OrthexChecker::looksLikeWebAddress(c.word), c.web) << w;
  }
}

TEST(LooksLikeTest, CapitaliseFirst) {
  EXPECT_EQ(OrthexChecker::capitaliseFirst(u"cat"), u"Cat");
  EXPECT_EQ(OrthexChecker::capitaliseFirst(u"\u00E9mile cat"), u"\u00C9mile cat");
  // Only the first unit is raised: a digit stays, and the empty word stays empty.
  EXPECT_EQ(OrthexChecker::capitaliseFirst(u"1st"), u"1st");
  EXPECT_EQ(OrthexChecker::capitaliseFirst(u""), u"");
}

}  // namespace
}  // namespace qm::engine
