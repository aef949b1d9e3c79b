#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

using Words = std::vector<std::u16string>;

TEST(OptionsTest, DefaultsOfAFreshEngine) {
  OrthexChecker engine;
  EXPECT_TRUE(engine.ignoreAllCaps());
  EXPECT_FALSE(engine.ignoreCaseMistakes());
  EXPECT_TRUE(engine.IgnoreNumeric());
  EXPECT_TRUE(engine.IgnoreHTML());
  EXPECT_TRUE(engine.IgnoreEmailAddresses());
  EXPECT_TRUE(engine.IgnoreWebAddresses());
  EXPECT_TRUE(engine.newLineNewSentance());
  EXPECT_TRUE(engine.SafeWords().empty());
  EXPECT_TRUE(engine.UnSafeWords().empty());
  EXPECT_TRUE(engine.arrFileUnSafeWords.empty());
}

// Only Boolean true and -1 store true; every setter follows the one rule.
TEST(OptionsTest, BooleanSettersStoreTrueOnlyForTrueAndMinusOne) {
  using Setter = void (OrthexChecker::*)(const Variant&);
  using Getter = bool (OrthexChecker::*)() const;
  const std::vector<std::pair<Setter, Getter>> options = {
      {&OrthexChecker::ignoreAllCaps, &OrthexChecker::ignoreAllCaps},
      {&OrthexChecker::ignoreCaseMistakes, &OrthexChecker::ignoreCaseMistakes},
      {&OrthexChecker::IgnoreNumeric, &OrthexChecker::IgnoreNumeric},
      {&OrthexChecker::IgnoreHTML, &OrthexChecker::IgnoreHTML},
      {&OrthexChecker::IgnoreEmailAddresses, &OrthexChecker::IgnoreEmailAddresses},
      {&OrthexChecker::IgnoreWebAddresses, &OrthexChecker::IgnoreWebAddresses},
      {&OrthexChecker::newLineNewSentance, &OrthexChecker::newLineNewSentance},
  };
  const std::vector<std::pair<Variant, bool>> values = {
      {Variant(true), true},  {Variant(-1), true},     {Variant(-1.0), true},   {Variant(false), false},
      {Variant(1), false},    {Variant(0), false},     {Variant(), false},      {Variant::null(), false},
      {Variant(u"x"), false}, {Variant(u""), false},   {Variant::fromStrings({u"a"}), false},
  };
  for (std::size_t o = 0; o < options.size(); ++o) {
    const auto [set, get] = options[o];
    for (std::size_t v = 0; v < values.size(); ++v) {
      const auto& [value, expected] = values[v];
      OrthexChecker engine;
      (engine.*set)(Variant(!expected));  // start from the opposite
      (engine.*set)(value);
      EXPECT_EQ((engine.*get)(), expected) << "option " << o << ", value " << v;
    }
  }
}

TEST(OptionsTest, SafeWordsTakesArraysAndIgnoresEverythingElse) {
  OrthexChecker engine;
  engine.SafeWords(Variant::fromStrings({u"ACME", u"iPhone"}));
  EXPECT_EQ(engine.SafeWords(), (Words{u"ACME", u"iPhone"}));
  for (const Variant& notAnArray : {Variant(), Variant::null(), Variant(u"ACME"), Variant(3)}) {
    engine.SafeWords(notAnArray);
    EXPECT_EQ(engine.SafeWords(), (Words{u"ACME", u"iPhone"}));
  }
  engine.SafeWords(Variant::fromStrings(Words{}));
  EXPECT_TRUE(engine.SafeWords().empty());
}

TEST(OptionsTest, ArrayElementsWithoutTextAreLeftOut) {
  OrthexChecker engine;
  engine.SafeWords(Variant(Array{Variant(u"a"), Variant::null(), Variant(Array{}), Variant(7), Variant()}));
  EXPECT_EQ(engine.SafeWords(), (Words{u"a", u"7", u""}));
}

class BannedWordsTest : public ::testing::Test {
 protected:
  BannedWordsTest() { engine.DictionaryPath(Variant(QM_TEST_DATA_DIR "check/")); }
  OrthexChecker engine;
};

TEST_F(BannedWordsTest, FileWordsAreSplitAtBlanksAndLineBreaks) {
  struct Case {
    const char16_t* file;
    Words expected;
  };
  const Case cases[] = {
      {u"two_words_one_line.txt", {u"bad", u"worse"}},
      {u"a_b.txt", {u"a", u"b"}},
      // A line break at the end leaves an empty entry, as does a run of more
      // than four line breaks (two passes of collapsing).
      {u"trailing_line_break.txt", {u"Darn", u"heck", u""}},
      {u"long_blank_run.txt", {u"x", u"", u"y"}},
      // Saved on Linux (UTF-8, LF) or on Windows (Windows-1252, CR LF): the
      // same words.
      {u"lf_utf8.txt", {u"darn", u"sacré", u""}},
      {u"crlf_windows1252.txt", {u"darn", u"sacré"}},
  };
  for (const Case& c : cases) {
    OrthexChecker fresh;
    fresh.DictionaryPath(Variant(QM_TEST_DATA_DIR "check/"));
    fresh.UnSafeWords(Variant(c.file));
    EXPECT_EQ(fresh.UnSafeWords(), c.expected) << text::toUtf8(c.file);
    EXPECT_EQ(fresh.arrFileUnSafeWords, c.expected) << text::toUtf8(c.file);
  }
}

TEST_F(BannedWordsTest, AbsolutePathIsUsedAsItStands) {
  engine.DictionaryPath(Variant(u"/nonexistent/Dictionaries/"));
  engine.UnSafeWords(Variant(QM_TEST_DATA_DIR "check/a_b.txt"));
  EXPECT_EQ(engine.UnSafeWords(), (Words{u"a", u"b"}));
}

TEST_F(BannedWordsTest, MissingFileOrNoNameChangesNothing) {
  engine.UnSafeWords(Variant(u"a_b.txt"));
  engine.UnSafeWords(Variant::fromStrings({u"c"}));
  for (const Variant& value : {Variant(u"no_such_file.txt"), Variant(), Variant::null(), Variant(u"")}) {
    engine.UnSafeWords(value);
    EXPECT_EQ(engine.UnSafeWords(), (Words{u"a", u"b", u"c"}));
    EXPECT_EQ(engine.arrFileUnSafeWords, (Words{u"a", u"b"}));
  }
}

// A banned-words file that is there but is no regular file cannot be read:
// that is an error, as for an unreadable file, never a silent empty list.
TEST(BannedWordsFile, AnEntryThatIsNoRegularFileIsAnError) {
  std::string pattern = (std::filesystem::temp_directory_path() / "querymend_banned_XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  std::filesystem::create_directory(folder / "folder.txt");
  ASSERT_EQ(mkfifo((folder / "fifo.txt").c_str(), 0600), 0);
  for (const char16_t* name : {u"folder.txt", u"fifo.txt"}) {
    OrthexChecker engine;
    engine.DictionaryPath(Variant(text::fromUtf8(folder.string() + "/")));
    engine.UnSafeWords(Variant::fromStrings({u"kept"}));
    try {
      engine.UnSafeWords(Variant(name));
      ADD_FAILURE() << "no error for " << text::toUtf8(name);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kPermissionDenied) << text::toUtf8(name);
    }
    EXPECT_EQ(engine.UnSafeWords(), (Words{u"kept"}));
  }
  std::filesystem::remove_all(folder);
}

// The banned words are looked up in a set kept in step with the list: each
// change of the list is what the check and the suggestions see.
TEST_F(BannedWordsTest, TheCheckSeesEachChangeOfTheList) {
  engine.UnSafeWords(Variant(u"a_b.txt"));
  engine.UnSafeWords(Variant::fromStrings({u"Darn"}));
  EXPECT_FALSE(engine.SpellCheck(u"a"));
  EXPECT_FALSE(engine.SpellCheck(u"DARN"));
  EXPECT_FALSE(engine.SpellCheck(u"darn"));
  engine.UnSafeWords(Variant::fromStrings({u"heck"}));
  EXPECT_TRUE(engine.SpellCheck(u"DARN"));
  EXPECT_FALSE(engine.SpellCheck(u"HECK"));
  engine.UnSafeWords(Variant::fromStrings(Words{}));
  EXPECT_TRUE(engine.SpellCheck(u"HECK"));
}

// The banned list is always the file's words followed by the last array's.
TEST_F(BannedWordsTest, ArraysMergeAfterTheFileWords) {
  engine.UnSafeWords(Variant(u"a_b.txt"));
  engine.UnSafeWords(Variant::fromStrings({u"c"}));
  EXPECT_EQ(engine.UnSafeWords(), (Words{u"a", u"b", u"c"}));
  engine.UnSafeWords(Variant::fromStrings({u"d"}));
  EXPECT_EQ(engine.UnSafeWords(), (Words{u"a", u"b", u"d"}));
  engine.UnSafeWords(Variant::fromStrings(Words{}));
  EXPECT_EQ(engine.UnSafeWords(), (Words{u"a", u"b"}));
  // Two empty entries join to exactly the separator and so count as no words.
  engine.UnSafeWords(Variant::fromStrings({u"", u""}));
  EXPECT_EQ(engine.UnSafeWords(), (Words{u"a", u"b"}));
  EXPECT_EQ(engine.arrFileUnSafeWords, (Words{u"a", u"b"}));
}

TEST_F(BannedWordsTest, ArrayWithoutFileIsTakenAsGiven) {
  engine.UnSafeWords(Variant::fromStrings({u"Darn"}));
  EXPECT_EQ(engine.UnSafeWords(), (Words{u"Darn"}));
  // An element holding the merge separator is split at it.
  engine.UnSafeWords(Variant::fromStrings({u"x||%^%$drpv05l||y", u" z "}));
  EXPECT_EQ(engine.UnSafeWords(), (Words{u"x", u"y", u" z "}));
  EXPECT_TRUE(engine.arrFileUnSafeWords.empty());
}

}  // namespace
}  // namespace qm::engine
