#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/orthex_checker.h"
#include "platform/shared_store.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

using Words = std::vector<std::u16string>;

// Every fixture dictionary gets its own identifier: the store is process-wide.
std::u16string uniqueId(std::u16string_view stem) {
  static int counter = 0;
  return std::u16string(stem) + u"_" + text::decimal(++counter);
}

// Selects a language dictionary built from `words`, with an optional ranked text.
std::u16string addLanguage(OrthexChecker& engine, const Words& words, std::u16string_view ranked = {}) {
  const std::u16string id = uniqueId(u"SUGGESTTEST");
  const Variant built = engine.Build_dictionary(Variant::fromStrings(words), 500000, true);
  const auto sections = text::split(built.string(), u"\r\n" + std::u16string(42, u'=') + u"\r\n");
  OrthexChecker::StoreDictionaryIndex(sections.at(0), id + u".WORDS.");
  OrthexChecker::StoreDictionaryIndex(sections.at(1), id + u".PHON.");
  if (!ranked.empty()) SharedStore::instance().save(kGroup, u"ORTHEX." + id + u".RANKED", Variant(ranked));
  engine.arrDictionaryList.push_back(id);
  return id;
}

std::u16string addCustom(OrthexChecker& engine, const Words& words) {
  const std::u16string id = uniqueId(u"suggest");
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(Variant(id), Variant::fromStrings(words), Variant(true)).isTrue());
  return u"APP_CUSTOM_ARRAY_" + text::toUpper(id);
}

bool holds(const Words& list, std::u16string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

std::string show(const Words& list) {
  std::string out;
  for (const auto& w : list) out.append("[").append(text::toUtf8(w)).append("]");
  return out;
}

const Words kCommon = {u"the", u"cat", u"dog", u"big", u"house", u"a", u"I", u"at", u"o", u"receive",
                       u"hello", u"halo", u"london", u"paris", u"brown", u"fox"};

TEST(SuggestionsTest, CorrectsCommonTypos) {
  OrthexChecker engine;
  addLanguage(engine, kCommon);
  EXPECT_EQ(engine.Suggestions(u"teh"), Words{u"the"});
  EXPECT_EQ(engine.Suggestions(u"recieve"), Words{u"receive"});
  EXPECT_EQ(engine.Suggestions(u"Recieve"), Words{u"Receive"}) << "a leading capital is kept";
}

TEST(SuggestionsTest, CapitalisedCorrectWordComesBackAlone) {
  OrthexChecker engine;
  addLanguage(engine, kCommon);
  EXPECT_EQ(engine.Suggestions(u"London"), Words{u"London"});
}

TEST(SuggestionsTest, CapitalisationFollowsTheTypo) {
  OrthexChecker engine;
  engine.ignoreAllCaps(Variant(false));
  addLanguage(engine, kCommon);
  const struct {
    std::u16string_view typo;
    Words expected;
  } cases[] = {
      {u"Teh", {u"The"}},
      {u"TEH", {u"the"}},  // all capitals: spelt as the dictionary spells it
      {u"Ta", {u"at"}},    // two characters are too short to capitalise
  };
  for (const auto& c : cases) {
    const Words got = engine.ArrSuggest(std::u16string(c.typo), false);
    EXPECT_EQ(got, c.expected) << text::toUtf8(c.typo) << " gave " << show(got);
  }
}

// Scoring small-letter words against the lowered typo can rank "polo" beside
// "Polo"; capitalised, they are one suggestion, and the next word moves up.
TEST(SuggestionsTest, CapitalisedSuggestionsAreDistinct) {
  OrthexChecker engine;
  // Ranked polo, pill, pile, Polo; "play" scores past the cut.
  addLanguage(engine, {u"polo", u"Polo", u"pill", u"pile", u"play"});
  EXPECT_EQ(engine.Suggestions(u"Pillo"), (Words{u"Polo", u"Pill", u"Pile"}));
}

// A typo's leading capital (a query typed on a phone starts with one) is no
// case mistake against words in small letters, which still beat a capitalised
// dictionary word of the same likeness to the typo's letters.
TEST(SuggestionsTest, LeadingCapitalIsNoCaseMistakeAgainstSmallWords) {
  OrthexChecker engine;
  addLanguage(engine, {u"receive", u"Recife", u"the", u"Ty", u"London", u"loden"});
  EXPECT_EQ(engine.Suggestions(u"Recieve").at(0), u"Receive");
  EXPECT_EQ(engine.Suggestions(u"Teh").at(0), u"The");
  EXPECT_EQ(engine.Suggestions(u"Londn").at(0), u"London") << "a capitalised word still matches a capitalised typo";
}

TEST(SuggestionsTest, PunctuationSplit) {
  OrthexChecker engine;
  addLanguage(engine, kCommon);
  EXPECT_EQ(engine.punctuationSplit(u"cat,dog"), u"cat, dog|");
  EXPECT_EQ(engine.punctuationSplit(u"cat,dgo"), u"") << "two pieces, one wrong";
  EXPECT_EQ(engine.punctuationSplit(u"cat,dgo,fox"), u"_NULL_");
  EXPECT_EQ(engine.punctuationSplit(u"catdog"), u"");
  EXPECT_EQ(engine.punctuationSplit(u"cat;dog"), u"cat; dog|");
  EXPECT_EQ(engine.punctuationSplit(u"(cat)"), u"( cat) |") << "an empty piece passes as a blank word";

  const Words got = engine.Suggestions(u"cat,dog");
  EXPECT_TRUE(holds(got, u"cat, dog")) << show(got);
  EXPECT_EQ(engine.Suggestions(u"cat,dgo,fox"), Words{}) << "three pieces with a wrong one get nothing";

  // Past the length that gets edits, correct words joined by punctuation
  // still split, up to the longest candidate ever offered.
  std::u16string run;
  for (int i = 0; i < 17; ++i) run += u"hello,";
  std::u16string split;
  for (int i = 0; i < 17; ++i) split += u"hello, ";
  split.pop_back();  // ranking trims the entries
  EXPECT_EQ(engine.Suggestions(run), Words{split});
  EXPECT_EQ(engine.Suggestions(run + run), Words{}) << "a split of 204 characters is never offered";
}

// Whatever the typo's case, a suggestion is offered once: one-letter
// candidates all become blank, and a word that a custom list offers through
// its edits and its sound-alikes comes twice out of the ranking.
TEST(SuggestionsTest, EqualEntriesAreOfferedOnce) {
  OrthexChecker engine;
  addLanguage(engine, {u"t", u"p", u"to", u"tip", u"tap", u"the", u"cat"});
  addCustom(engine, {u"teh"});
  for (std::u16string_view typo : {u"tp", u"Tp", u"tehh", u"Tehh", u"TP"}) {
    const Words got = engine.Suggestions(typo);
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(std::count(got.begin(), got.end(), got[i]), 1) << text::toUtf8(typo) << " gave " << show(got);
  }
  EXPECT_EQ(engine.Suggestions(u"tehh").at(0), u"teh");
}

// A "|" separates candidates in their text form; a candidate holding one
// stands for its pieces, so "|" itself is never offered.
TEST(SuggestionsTest, BarsSeparateCandidates) {
  OrthexChecker engine;
  addLanguage(engine, kCommon);
  EXPECT_EQ(engine.Suggestions(u"||"), Words{});
  EXPECT_EQ(engine.Suggestions(u"cat,|").at(0), u"cat,");
  addCustom(engine, {u"dog|fox"});
  const Words got = engine.Suggestions(u"dog|fo");
  EXPECT_FALSE(std::any_of(got.begin(), got.end(), [](const auto& w) { return w.find(u'|') != w.npos; })) << show(got);
}

TEST(SuggestionsTest, SplitsObeyLengthAndOneLetterRules) {
  OrthexChecker engine;
  const std::u16string id = addLanguage(engine, kCommon);
  const Words candidates = {u"big cat",   u"BIG Cat",   u"at cat",    u"big at",     u"big a cat", u"big I cat",
                            u"big o cat", u"big  cat",  u"big cat a", u"big at cat", u"cat dgo",  u"catdog"};
  EXPECT_EQ(engine.dictionaryCandidates(candidates, id), u"big cat|BIG Cat|big a cat|big I cat|big at cat|");
}

TEST(SuggestionsTest, CustomCandidatesCarryTheMark) {
  OrthexChecker engine;
  const std::u16string id = addCustom(engine, {u"cat", u"dog"});
  EXPECT_EQ(engine.dictionaryCandidates({u"cat", u"cta", u"cat dog"}, id), u"cat*CUSTOM|cat dog*CUSTOM|");
}

TEST(SuggestionsTest, EditCandidates) {
  const Words one = OrthexChecker::editCandidates(u"A");
  EXPECT_EQ(one, (Words{u"", u"a"}));

  const Words edits = OrthexChecker::editCandidates(u"aBc");
  // 3 deletions, 2 swaps, 27 * 2 at the middle, 26 * 3 at the end, the
  // second spaces of "a bc" (2) and "abc " (3), and the word itself.
  EXPECT_EQ(edits.size(), 143u);
  EXPECT_EQ((Words(edits.begin(), edits.begin() + 6)), (Words{u"bc", u"bac", u"ac", u"acb", u"aac", u"aabc"}));
  EXPECT_EQ(edits.back(), u"abc");
  EXPECT_TRUE(holds(edits, u"a'bc"));
  EXPECT_FALSE(holds(edits, u"ab'c")) << "no apostrophe at the last position";
  EXPECT_FALSE(holds(edits, u"abc'"));
  EXPECT_FALSE(holds(edits, u"abcs")) << "the alphabet has no s";
  EXPECT_FALSE(holds(edits, u"xbc")) << "the first letter is never substituted";
  EXPECT_TRUE(holds(edits, u"a b c"));
  EXPECT_TRUE(std::none_of(edits.begin(), edits.end(), [](const auto& e) { return e != text::toLower(e); }));
}

TEST(SuggestionsTest, FnSortDoubleKeepsTheExchangeOrderOfTies) {
  std::vector<double> scores = {2, 1, 1, 0, 1};
  Words words = {u"a", u"b", u"c", u"d", u"e"};
  OrthexChecker::fnSortDouble(scores, words);
  EXPECT_EQ(scores, (std::vector<double>{0, 1, 1, 1, 2}));
  EXPECT_EQ(words, (Words{u"d", u"c", u"b", u"e", u"a"}));
}

TEST(SuggestionsTest, CutKeepsEntriesWithinTheLimit) {
  OrthexChecker engine;
  const struct {
    Words list;
    Words expected;
  } cases[] = {
      {{u"halo", u"hello"}, {u"hello"}},  // all within the limit: only the best
      {{u"xyzzyqw"}, {u"xyzzyqw"}},       // one candidate is kept whatever its score
      {{u"xyzzyqw", u"qqqqqqq"}, {}},     // the best is already above the limit
      {{u"xyzzyqw", u"halo", u"hello"}, {u"hello", u"halo"}},
      {{u"", u"hello", u"", u"hello"}, {u"hello"}},
  };
  for (const auto& c : cases) {
    Words list = c.list;
    engine.rankSuggestions(list, u"helo");
    EXPECT_EQ(list, c.expected) << show(c.list) << " gave " << show(list);
  }
}

// "cbt" and "cdt" are equally similar to "cxt"; alone, the alphabetical order
// puts "cbt" first. Each bonus must turn that round.
TEST(SuggestionsTest, BonusesRankAheadOfEquallySimilarCandidates) {
  {
    OrthexChecker engine;
    Words list = {u"cbt", u"cdt"};
    engine.rankSuggestions(list, u"cxt");
    EXPECT_EQ(list, Words{u"cbt"});
    list = {u"cbt", u"cdt*CUSTOM"};
    engine.rankSuggestions(list, u"cxt");
    EXPECT_EQ(list, Words{u"cdt"}) << "custom entry";
  }
  for (std::u16string_view ranked : {u"CDT$", u"+*CDT$", u"XCDT$", u"CDT$CBT$", u"OTHER$\r\nCDT$\r\nCBT$"}) {
    OrthexChecker engine;
    addLanguage(engine, {u"zzz"}, ranked);
    Words list = {u"cbt", u"cdt"};
    engine.rankSuggestions(list, u"cxt");
    EXPECT_EQ(list, Words{u"cdt"}) << "ranked " << text::toUtf8(ranked);
  }
  {
    OrthexChecker engine;
    Words list = {u"abce", u"ab"};  // without its bonus the two-letter word loses
    engine.rankSuggestions(list, u"abcd");
    EXPECT_EQ(list, Words{u"ab"});
  }
}

TEST(SuggestionsTest, BannedWordsAreNeverProposed) {
  OrthexChecker engine;
  addLanguage(engine, kCommon);
  addCustom(engine, {u"big", u"cat", u"dog"});
  ASSERT_TRUE(holds(engine.Suggestions(u"bigcat"), u"big cat"));

  engine.UnSafeWords(Variant::fromStrings(Words{u"CAT", u"Dog"}));
  for (std::u16string_view typo : {u"bigcat", u"cta", u"dgo", u"cat,dog", u"big,cat"}) {
    const Words got = engine.Suggestions(typo);
    for (const auto& s : got)
      for (const auto& piece : text::split(text::toLower(s), u" "))
        EXPECT_TRUE(piece.find(u"cat") == std::u16string::npos && piece.find(u"dog") == std::u16string::npos)
            << text::toUtf8(typo) << " gave " << show(got);
  }
}

TEST(SuggestionsTest, HostileWordsEndQuickly) {
  OrthexChecker engine;
  addLanguage(engine, kCommon);
  for (const std::u16string& word :
       {std::u16string(100000, u'a'), std::u16string(5000, u','), std::u16string(u"\0\0x", 3), std::u16string{char16_t(0xD800), char16_t(0xDFFF), char16_t(0xFFFF)},
        std::u16string(u" "), std::u16string(u"|||"), std::u16string(u"*CUSTOM"), std::u16string(u"$$$")}) {
    EXPECT_NO_THROW(engine.Suggestions(word)) << word.size();
  }
  EXPECT_EQ(engine.Suggestions(u""), Words{});
}

// An enormous dictionary entry (a custom list with no line breaks at all)
// shares the sound-alike key of short typos but must not be offered (nor scored).
TEST(SuggestionsTest, EnormousDictionaryEntryIsNeverOffered) {
  OrthexChecker engine;  // its only word: a lone candidate is kept whatever its score
  const std::u16string enormous = u"t" + std::u16string(100000, u'h');
  ASSERT_EQ(OrthexChecker::PhoneticKey(enormous), OrthexChecker::PhoneticKey(u"tha"));
  addCustom(engine, {enormous});
  const Words got = engine.Suggestions(u"tha");
  EXPECT_FALSE(holds(got, enormous)) << got.size() << " suggestions";
}

}  // namespace
}  // namespace qm::engine
