/*
 * Tests the Variant-facing component against the small test dictionaries: worked corrections,
 * query edge cases, the limit on alternatives, argument conversion, language selection and its
 * failures, banned words, custom word lists, and creation through the host by name. Selections and
 * banned lists are read straight from the engine through internal::Access, not only through query
 * results. Tests that need an odd folder build it under the temporary directory, named with the
 * process id, and remove it at the end.
 */
#include "component/querymend.h"
#include "component/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "component/querymend_internal.h"
#include "engine/orthex_checker.h"
#include "platform/host.h"
#include "platform/text.h"

namespace qm {
namespace {

using test_support::errorOf;
using test_support::utf8;

namespace fsys = std::filesystem;

// english.dic holds: black cat cut darn day heck mat on quota sat tea ten the
// ("day" and "quota" sound like "teh" and "cta" but score past the cut, so
// the closer candidates before them are all kept)
// french.dic holds:  chat le
// banned.txt bans:   darn heck
// sitewords.txt:     querymend
const std::string kFolder = QM_TEST_DATA_DIR "component/Dictionaries/";

using Strings = std::vector<std::string>;

Strings sorted(Strings s) {
  std::sort(s.begin(), s.end());
  return s;
}

// Keeps the engine's order, because a comma-separated selection is expected to stay in the order
// it was given.
Strings selection(Querymend& q) {
  Strings out;
  for (const auto& id : internal::Access::engine(q).arrDictionaryList) out.push_back(text::toUtf8(id));
  return out;
}

class QuerymendTest : public ::testing::Test {
 protected:
  // Each TEST_F gets a fresh component, so one test's languages or banned words never reach the
  // next.
  Querymend q{Variant(kFolder)};
};

TEST_F(QuerymendTest, WorkedExamples) {
  EXPECT_EQ(q.getSuggestionString("teh cat").toUtf8(), "the cat");
  EXPECT_EQ(utf8(q.getSuggestionArray("teh cat")), (Strings{"the cat", "ten cat", "tea cat"}));
  // Both words are misspelt here, so the alternatives combine suggestions for each, best
  // combination first.
  EXPECT_EQ(utf8(q.getSuggestionArray("teh cta")), (Strings{"the cat", "ten cat", "the cut"}));
  EXPECT_EQ(q.getSuggestionString("the cat").toUtf8(), "");
  EXPECT_TRUE(q.getSuggestionArray("the cat").array().empty());
  EXPECT_EQ(q.getSafeQuery("teh cat").toUtf8(), "cat");
}

TEST_F(QuerymendTest, QueryEdgeCases) {
  struct Case {
    const char* query;
    const char* string;   // getSuggestionString
    Strings array;        // getSuggestionArray, default limit
    const char* safe;     // getSafeQuery
  };
  // In "teh qqqq", "qqqq" has no suggestion and is dropped, leaving "the " with its blank. In "the
  // darn cat", the banned "darn" is dropped, leaving two blanks between "the" and "cat".
  const std::vector<Case> cases{
      {"", "", {}, ""},
      {"   ", "", {}, ""},
      // Outer blanks: the string compares trimmed, the array compares its
      // trimmed first alternative with the untrimmed query.
      {"  the cat ", "", {"the cat"}, "the cat"},
      // An entity comes back decoded.
      {"cat &amp; mat", "cat & mat", {"cat & mat"}, "cat mat"},
      // A word without suggestions is dropped; the blank before it stays.
      {"teh qqqq", "the ", {"the ", "ten ", "tea "}, ""},
      // Differences only of capitals count for the array, not for the string.
      {"The Cat", "", {}, "The Cat"},
      // Banned words fail and are never proposed.
      {"the darn cat", "the  cat", {"the  cat"}, "the cat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(q.getSuggestionString(c.query).toUtf8(), c.string);
    EXPECT_EQ(utf8(q.getSuggestionArray(c.query)), c.array);
    EXPECT_EQ(q.getSafeQuery(c.query).toUtf8(), c.safe);
  }
}

TEST_F(QuerymendTest, ResultLimits) {
  const Strings all{"the cat", "ten cat", "the cut", "tea cat", "ten cut", "tea cut"};
  // Each limit is paired with the count it yields from the six alternatives of "teh cta". A
  // missing limit gives 3; 0 and -5 give 1 like 1 does; 5000 gives the 6 that exist; 2.5 and "2"
  // give 2.
  const std::vector<std::pair<Variant, size_t>> cases{
      {Variant(), 3}, {Variant(0), 1}, {Variant(1), 1}, {Variant(-5), 1},
      {Variant(5000), 6}, {Variant(4), 4}, {Variant(2.5), 2}, {Variant("2"), 2},
  };
  for (const auto& [limit, count] : cases) {
    SCOPED_TRACE(limit.isEmpty() ? std::string("missing") : limit.toUtf8());
    const Strings got = utf8(q.getSuggestionArray("teh cta", limit));
    EXPECT_EQ(got, Strings(all.begin(), all.begin() + static_cast<long>(count)));
  }
  // A string that is not a number, or an array, is a type mismatch and is not taken as a default.
  EXPECT_EQ(errorOf([&] { q.getSuggestionArray("teh cta", "many"); }), kTypeMismatch);
  EXPECT_EQ(errorOf([&] { q.getSuggestionArray("teh cta", Variant::fromStrings({u"3"})); }), kTypeMismatch);
}

// 42 converts to the text "42", which needs no correction, and an empty Variant to "", so both
// give "". An array or a null raises an error whose number is not pinned.
TEST_F(QuerymendTest, QueryArgumentsConvertAsTheHostDoes) {
  EXPECT_EQ(q.getSuggestionString(Variant(42)).toUtf8(), "");
  EXPECT_EQ(q.getSuggestionString(Variant()).toUtf8(), "");
  EXPECT_NE(errorOf([&] { q.getSuggestionString(Variant::fromStrings({u"teh"})); }), 0);
  EXPECT_NE(errorOf([&] { q.getSafeQuery(Variant::null()); }), 0);
}

// With no dictionary, "teh" and "cat" are dropped while "42" and "NASA" still pass. The safe query
// keeps only those two, while the suggestion string also keeps the comma and the blanks.
TEST_F(QuerymendTest, NoActiveDictionaryKeepsOnlyCoveredWords) {
  q.setLanguages("none");
  EXPECT_TRUE(internal::Access::engine(q).arrDictionaryList.empty());
  EXPECT_EQ(q.getSuggestionString("teh cat, 42 NASA").toUtf8(), " , 42 NASA");
  EXPECT_EQ(q.getSafeQuery("teh cat, 42 NASA").toUtf8(), "42 NASA");
}

TEST_F(QuerymendTest, FreshComponentSelectsEveryLanguageAndLoadsBannedFile) {
  EXPECT_EQ(sorted(utf8(q.getLanguagesAsArray())), (Strings{"english", "french"}));
  EXPECT_EQ(sorted(selection(q)), (Strings{"english", "french"}));
  EXPECT_EQ(internal::Access::engine(q).UnSafeWords(), (std::vector<std::u16string>{u"darn", u"heck"}));
}

TEST_F(QuerymendTest, SetLanguages) {
  struct Case {
    const char* selection;
    Strings selected;
  };
  // "ALL" and "NONE" are matched without regard to case or blanks. A comma list keeps its order,
  // while the cases without a comma are compared after sorting.
  const std::vector<Case> cases{
      {"all", {"english", "french"}},
      {" A L L ", {"english", "french"}},
      {"NoNe", {}},
      {"french, english", {"french", "english"}},
      {"english", {"english"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    q.setLanguages(c.selection);
    Strings got = selection(q);
    if (std::string(c.selection).find(',') == std::string::npos) got = sorted(got);
    EXPECT_EQ(got, c.selected);
  }
}

TEST_F(QuerymendTest, SetLanguagesStopsAtTheMissingName) {
  // An empty name between two commas counts as a missing name just as "latin" does. English,
  // before it, stays selected; french, after it, is never reached.
  for (const char* list : {"english, latin, french", "english,,french"}) {
    SCOPED_TRACE(list);
    // A placeholder that errorOf fills with the error that was raised.
    Error raised(0, u"", u"");
    EXPECT_EQ(errorOf([&] { q.setLanguages(list); }, &raised), 100);
    EXPECT_EQ(raised.source(), u"ASP Querymend");
    const Strings got = selection(q);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "english");
    EXPECT_EQ(std::count(got.begin(), got.end(), "french"), 0);
  }
}

// Fifteen copies of french.dic are all listed as languages, but a fresh component selects only 14
// of them.
TEST(QuerymendLimits, FreshComponentSelectsAtMostFourteenLanguages) {
  const fsys::path folder = fsys::temp_directory_path() / ("qm_component_limit_" + std::to_string(::getpid()));
  fsys::create_directories(folder);
  for (int i = 1; i <= 15; ++i) {
    fsys::copy_file(kFolder + "french.dic", folder / ("limit" + std::to_string(i) + ".dic"),
                    fsys::copy_options::overwrite_existing);
  }
  Querymend q{Variant(folder.string() + "/")};
  EXPECT_EQ(q.getLanguagesAsArray().array().size(), 15u);
  EXPECT_EQ(internal::Access::engine(q).arrDictionaryList.size(), 14u);
  fsys::remove_all(folder);
}

// A damaged file in the folder fails a fresh component, which selects every
// language, but not one created with a selection without it; selecting what
// loads skips it and says why.
TEST(QuerymendLimits, ADamagedFileFailsOnlyTheSelectionsHoldingIt) {
  const fsys::path folder = fsys::temp_directory_path() / ("qm_component_damaged_" + std::to_string(::getpid()));
  fsys::create_directories(folder);
  fsys::copy_file(kFolder + "english.dic", folder / "english.dic", fsys::copy_options::overwrite_existing);
  // An empty file has no phonetic section, so it is damaged (103). Named "a", it is listed before
  // english.
  std::ofstream(folder / "a.dic").close();  // listed before english
  const Variant path(folder.string() + "/");
  const std::vector<std::u16string> english = {u"english"};

  // A fresh component, which selects every language, fails, and so does a selection that names
  // "a". Selecting "english" alone loads.
  EXPECT_EQ(errorOf([&] { Querymend q{path}; }), 103);
  EXPECT_EQ(errorOf([&] { internal::Access::create(path, Variant(u"english,a")); }), 103);
  EXPECT_EQ(internal::Access::engine(*internal::Access::create(path, Variant(u"english"))).arrDictionaryList, english);

  // Starting from NONE, selectLoadableLanguages skips "a" and reports its name and error, then
  // selects only english. Its answers then match an english-only component built on the real
  // folder.
  auto q = internal::Access::create(path, Variant(u"NONE"));
  const auto skipped = q->selectLoadableLanguages();
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].name, u"a");
  EXPECT_EQ(skipped[0].error.number(), 103);
  EXPECT_EQ(internal::Access::engine(*q).arrDictionaryList, english);
  Querymend englishOnly{Variant(kFolder)};
  englishOnly.setLanguages(Variant(u"english"));
  EXPECT_EQ(q->getSuggestionString(Variant(u"teh cat")).toUtf8(),
            englishOnly.getSuggestionString(Variant(u"teh cat")).toUtf8());
  fsys::remove_all(folder);
}

TEST_F(QuerymendTest, SetBannedWords) {
  Error raised(0, u"", u"");
  // A non-array argument raises 102 and leaves the banned list as banned.txt loaded it.
  EXPECT_EQ(errorOf([&] { q.setBannedWords("cat"); }, &raised), 102);
  EXPECT_EQ(raised.source(), u"ASPQuerymend");
  EXPECT_EQ(raised.description(), u"Array expected for setBannedWords(arrWordsArray).");
  EXPECT_EQ(internal::Access::engine(q).UnSafeWords(), (std::vector<std::u16string>{u"darn", u"heck"}));

  q.setBannedWords(Variant::fromStrings({u"the"}));
  // The call's words are added after those of banned.txt, and a banned word is never proposed, so
  // "the cat" drops out of the alternatives.
  EXPECT_EQ(internal::Access::engine(q).UnSafeWords(), (std::vector<std::u16string>{u"darn", u"heck", u"the"}));
  EXPECT_EQ(q.getSafeQuery("the cat").toUtf8(), "cat");
  EXPECT_EQ(utf8(q.getSuggestionArray("teh cat")), (Strings{"ten cat", "tea cat"}));

  // An empty array replaces the earlier call's words, so "the" passes again.
  q.setBannedWords(Variant(Array{}));
  EXPECT_EQ(q.getSafeQuery("the cat").toUtf8(), "the cat");
}

TEST_F(QuerymendTest, AddCustomDictionaryNeverRaises) {
  // Every argument, including null, an array and a missing absolute path, returns true without
  // raising.
  for (const Variant& name : {Variant("no-such-list.txt"), Variant(), Variant::null(), Variant::fromStrings({u"x"}),
                              Variant("/no/such/folder/list.txt")}) {
    Variant result;
    EXPECT_EQ(errorOf([&] { result = q.addCustomDictionary(name); }), 0);
    EXPECT_TRUE(result.isBoolean() && result.boolean());
  }
  // Before sitewords.txt is added, "querymend" fails and is dropped. With the list added, even
  // under a name with outer blanks, it passes and nothing needs correcting.
  EXPECT_EQ(q.getSuggestionString("querymend cat").toUtf8(), " cat");
  EXPECT_TRUE(q.addCustomDictionary(" sitewords.txt ").boolean());
  EXPECT_EQ(q.getSuggestionString("querymend cat").toUtf8(), "");
}

TEST_F(QuerymendTest, AddCustomDictionaryFromArray) {
  // A non-array word list returns Empty and builds nothing, so the identifier has no modified date
  // (null). An array builds it, and from then on it has a date.
  EXPECT_TRUE(q.addCustomDictionaryFromArray("component-test", "plainstring", true).isEmpty());
  EXPECT_TRUE(q.getCustomDictionaryModifiedDate("component-test").isNull());

  EXPECT_TRUE(q.addCustomDictionaryFromArray("component-test", Variant::fromStrings({u"zorblax"}), true).isEmpty());
  EXPECT_EQ(q.getSafeQuery("zorblax cat").toUtf8(), "zorblax cat");
  EXPECT_TRUE(q.getCustomDictionaryModifiedDate("component-test").isDate());
  EXPECT_TRUE(q.getCustomDictionaryModifiedDate("nothing-of-that-name").isNull());
}

TEST(QuerymendHost, CreatesTheComponentByItsProgrammaticIdentifier) {
  ::setenv("QUERYMEND_DICTIONARIES", kFolder.c_str(), 1);
  std::shared_ptr<void> object = host::createObject(u"ASPQuerymend.Querymend");
  ASSERT_NE(object, nullptr);
  auto& q = *std::static_pointer_cast<Querymend>(object);
  EXPECT_EQ(q.getSuggestionString("teh cat").toUtf8(), "the cat");
  EXPECT_EQ(host::createObject(u"ASPQuerymend.Nothing"), nullptr);
}

}  // namespace
}  // namespace qm
