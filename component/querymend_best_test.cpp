// The best correction mode through the public class, on a small dictionary.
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

// english.dic: the quick brown fox jumps jump jumped over oven ever cover lazy
// dog cat sat on mat hotels hotel in city cheap black kubernetes darn a i to
// be and of (most of them ranked); banned.txt bans darn.
const std::u16string kFolder = text::fromUtf8(QM_TEST_DATA_DIR "best/Dictionaries/");

std::string correct(Querymend& q, const std::string& query) {
  return q.getSuggestionString(Variant(text::fromUtf8(query))).toUtf8();
}

class BestModeTest : public ::testing::Test {
 protected:
  BestModeTest() : q(Variant(kFolder)) { q.setMode(Variant(u"best")); }
  Querymend q;
};

TEST_F(BestModeTest, CorrectsQueriesKeepingWhatItCannotCorrect) {
  const struct {
    const char* query;
    const char* corrected;  // "" when nothing changes
  } cases[] = {
      {"Teh qiuck borwn fox jumsp ovr kubectl", "The quick brown fox jumps over kubectl"},
      {"TEH cat", "THE cat"},  // words in capitals are checked, and stay in capitals
      {"kubectl pods", ""},    // no convincing candidate: kept, not dropped
      {"teh xqzv", "the xqzv"},
      {"Łódź hotels", ""},  // no dictionary file can hold "Łódź"
      {"Łódź hotles", "Łódź hotels"},
      {"the quick brown fox", ""},                              // correct words are never changed
      {"cheap hotels in thecity", "cheap hotels in the city"},  // run-together words are cut
      {"darnn cat", ""},                                        // a banned word is never proposed
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(correct(q, c.query), c.corrected) << c.query;
}

TEST_F(BestModeTest, HostileWordsAreKeptAsTyped) {
  // Longer than a query may be by default: the word itself is what is tried.
  q.setMaxQueryLength(Variant(1 << 20));
  const std::string longWord(10000, 'q');
  const std::vector<std::string> queries{longWord, "'''' --- ''a'' teh-teh", "\xEF\xBF\xBD teh \xF0\x9F\x98\x80"};
  for (const auto& query : queries) {
    const std::string corrected = correct(q, query);
    EXPECT_TRUE(corrected.empty() || corrected.size() + 8 >= query.size()) << corrected;
  }
  EXPECT_EQ(correct(q, longWord + " teh"), longWord + " the");
}

// Capitals after the first letter, digits and signs are typed on purpose, as
// is a capital after the query's first word: such a word gives way only to a
// swap or a doubled letter of a frequent word.
TEST_F(BestModeTest, NamesAcronymsAndModelNumbersAreKept) {
  const struct {
    const char* query;
    const char* corrected;
  } cases[] = {
      {"DOH cat", ""},                   // capitals: not for a substitution
      {"TEH cat", "THE cat"},            // but for a swap of a frequent word
      {"teh 1TB dgo", "the 1TB dog"},    // digits
      {"ovr-4090 fxo", "ovr-4090 fox"},  // a run joined by "-" with a digit is one token
      {"cta.v2", ""},                    // ... by "."
      {"iFox eBat C++ H&M", ""},         // mixed case and signs
      {"cheap Hotls", ""},               // a capital after the first word
      {"cheap Hotles", "cheap Hotels"},
      {"Dgo cat", "Dog cat"},      // the first word's capital is no name
      {"FOX Kubernetes DOG", ""},  // known in another case
      {"cta", "cat"},              // small letters: corrected as before
  };
  for (const auto& c : cases) EXPECT_EQ(correct(q, c.query), c.corrected) << c.query;
  EXPECT_TRUE(q.getWordSuggestions(Variant(u"DOH")).toStrings().empty());
}

// A site word list's entry of several tokens is matched as written, in any
// case, and kept whole; its words alone are no entry.
TEST_F(BestModeTest, SiteEntriesOfSeveralTokensAreKeptWhole) {
  q.addCustomDictionaryFromArray(Variant(u"shop"), Variant::fromStrings({u"Ovr Jumsp", u"WH-1000XM5", u"xqz.io"}));
  const struct {
    const char* query;
    const char* corrected;
  } cases[] = {
      {"ovr jumsp dgo", "ovr jumsp dog"},
      {"OVR JUMSP", ""},
      {"wh-1000xm5 cat", ""},
      {"xqz.io", ""},
      {"ovr cat jumsp", "over cat jumps"},
      {"ovr  jumsp", "over  jumps"},  // not as written
  };
  for (const auto& c : cases) EXPECT_EQ(correct(q, c.query), c.corrected) << c.query;
}

TEST_F(BestModeTest, AlternativesAndSingleWordSuggestionsComeFromTheMode) {
  const auto alternatives = q.getSuggestionArray(Variant(u"jumpd cat"), Variant(2)).toStrings();
  ASSERT_EQ(alternatives.size(), 2u);
  EXPECT_EQ(text::toUtf8(alternatives[0]), correct(q, "jumpd cat"));
  EXPECT_NE(alternatives[0], alternatives[1]);
  EXPECT_TRUE(q.getSuggestionArray(Variant(u"kubectl cat")).toStrings().empty());
  EXPECT_EQ(q.getWordSuggestions(Variant(u"Qiuck")).toStrings().at(0), u"Quick");
  EXPECT_TRUE(q.getWordSuggestions(Variant(u"kubectl")).toStrings().empty());
}

TEST_F(BestModeTest, ModesSwitchPerComponentAndUnknownModesAreRefused) {
  Querymend classic{Variant(kFolder)};
  EXPECT_EQ(classic.getMode().toUtf8(), "classic");
  EXPECT_EQ(q.getMode().toUtf8(), "best");
  // The classic mode drops a word it has no suggestion for.
  EXPECT_EQ(correct(classic, "xqzv cat"), " cat");
  EXPECT_EQ(correct(q, "xqzv cat"), "");

  q.setMode(Variant(u" Classic "));
  EXPECT_EQ(correct(q, "xqzv cat"), " cat");
  for (const char16_t* bad : {u"", u"fast", u"best mode"}) {
    try {
      q.setMode(Variant(bad));
      ADD_FAILURE() << "accepted " << text::toUtf8(bad);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
  EXPECT_EQ(q.getMode().toUtf8(), "classic");
}

// The limits of one query call bind in this mode as they do in the classic one.
TEST_F(BestModeTest, QueryLimitsBindAsInTheClassicMode) {
  // A misspelt word of n letters costs (n + 10)^2 units: "teh" and "ovr" 169 each.
  q.setMaxSuggestionWork(Variant(338));
  for (int round = 0; round < 2; ++round) EXPECT_EQ(correct(q, "teh ovr"), "the over");  // per query
  EXPECT_EQ(errorOf([&] { correct(q, "teh ovr teh"); }), 112);
  EXPECT_EQ(errorOf([&] { q.getSuggestionArray(Variant(u"teh ovr teh")); }), 112);
  EXPECT_EQ(errorOf([&] { correct(q, "TEH ovr teh"); }), 112);  // words in capitals are corrected, and charged
  EXPECT_EQ(correct(q, "the quick Łódź fox teh ovr"), "the quick Łódź fox the over");  // correct and kept words are free

  q.setMaxQueryLength(Variant(7));
  EXPECT_EQ(correct(q, "teh ovr"), "the over");
  EXPECT_EQ(errorOf([&] { correct(q, "teh ovrr"); }), 110);

  q.setMaxResultSize(Variant(7));
  EXPECT_EQ(errorOf([&] { correct(q, "teh ovr"); }), 113);
}

TEST_F(BestModeTest, ARebuiltCustomDictionaryIsIndexedAgain) {
  q.addCustomDictionaryFromArray(Variant(u"site"), Variant::fromStrings({u"querymend"}));
  EXPECT_EQ(correct(q, "querymnd cat"), "querymend cat");
  q.addCustomDictionaryFromArray(Variant(u"site"), Variant::fromStrings({u"kubectl"}), Variant(true));
  Querymend later{Variant(kFolder)};
  later.setMode(Variant(u"best"));
  later.addCustomDictionaryFromArray(Variant(u"site"), Variant::fromStrings({u"kubectl"}));
  EXPECT_EQ(correct(later, "kubectll cat"), "kubectl cat");
  EXPECT_EQ(correct(later, "querymnd cat"), "");
}

// A site list rebuilt after a component first read it: the component goes
// on answering from the build it read, its candidates included, so no answer
// mixes the old list's check with the new list's candidates.
TEST_F(BestModeTest, CandidatesComeFromTheBuildTheCheckReads) {
  q.addCustomDictionaryFromArray(Variant(u"site"), Variant::fromStrings({u"zorblax"}), Variant(true));
  ASSERT_TRUE(q.checkWord(Variant(u"zorblax")).isTrue());
  Querymend other{Variant(kFolder)};
  other.addCustomDictionaryFromArray(Variant(u"site"), Variant::fromStrings({u"zorblix"}), Variant(true));
  EXPECT_EQ(correct(q, "zorblax zorblix"), "zorblax zorblax");
  EXPECT_EQ(correct(other, "zorblax zorblix"), "zorblix zorblix");
}

}  // namespace
}  // namespace qm
