/*
 * Checks the process-wide shared store that OrthexChecker exposes through static calls, along with
 * the engine's dictionary selection and its per-position bucket cache. A property that was never
 * saved loads as Empty and a cleared one as Null. Values already loaded keep their contents when
 * the property is overwritten, and groups do not see each other's properties. Cached buckets
 * outlive new saves until clearDictionaries or forgetCachedBuckets drops them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

// The store is process-wide: every test works under names of its own.
std::u16string uniqueName(std::string_view suffix = "") {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return text::fromUtf8(std::string("ORTHEX.STORETEST_") + info->name() + std::string(suffix));
}

TEST(SharedStoreAccess, ANeverSavedPropertyIsEmpty) {
  // Empty, not Null: Null is what a clear leaves behind, as the clearing test checks.
  EXPECT_TRUE(OrthexChecker::SharedProperyLoad(kGroup, uniqueName()).isEmpty());
  EXPECT_TRUE(OrthexChecker::SharedProperyLoad(u"ANOTHER_GROUP", uniqueName()).isEmpty());
}

TEST(SharedStoreAccess, ASavedArrayLoadsEqualAndStaysIndependent) {
  const std::u16string name = uniqueName();
  const Variant saved = Variant::fromStrings({u"apple", u"apply"});
  OrthexChecker::SharedProperySave(kGroup, name, saved);

  const Variant loaded = OrthexChecker::SharedProperyLoad(kGroup, name);
  ASSERT_TRUE(loaded.isArray());
  EXPECT_EQ(loaded.toStrings(), (std::vector<std::u16string>{u"apple", u"apply"}));

  // Overwriting the property leaves values already handed out as they were.
  OrthexChecker::SharedProperySave(kGroup, name, Variant(u""));
  EXPECT_EQ(loaded.toStrings(), (std::vector<std::u16string>{u"apple", u"apply"}));
  EXPECT_EQ(OrthexChecker::SharedProperyLoad(kGroup, name), Variant(u""));
}

TEST(SharedStoreAccess, GroupsAreSeparate) {
  const std::u16string name = uniqueName();
  OrthexChecker::SharedProperySave(u"STORETEST_OTHER_GROUP", name, Variant(u"x"));
  EXPECT_TRUE(OrthexChecker::SharedProperyLoad(kGroup, name).isEmpty());
}

// A prefix match: clearing X also clears XY, and nothing that merely contains X.
TEST(SharedStoreAccess, ClearNullsEveryPropertyThatStartsWithThePrefix) {
  const std::u16string x = uniqueName("_X");
  const std::u16string names[] = {x + u".WORDS.65", x + u".TIMELOADED", x + u"Y.WORDS.65"};
  for (const auto& name : names) OrthexChecker::SharedProperySave(kGroup, name, Variant::fromStrings({u"a"}));
  // These two must survive. The first differs from x only in the case of its "_X" part, which
  // shows that the prefix match is case-sensitive. The second contains x after "PRE" but does not
  // start with it.
  const std::u16string lower = uniqueName("_x.WORDS.65");
  const std::u16string inside = u"PRE" + x + u".WORDS.65";
  OrthexChecker::SharedProperySave(kGroup, lower, Variant(u"kept"));
  OrthexChecker::SharedProperySave(kGroup, inside, Variant(u"kept"));

  EXPECT_TRUE(OrthexChecker::ClearApplicationVariablesBySuffix(x).isEmpty());

  for (const auto& name : names) EXPECT_TRUE(OrthexChecker::SharedProperyLoad(kGroup, name).isNull());
  EXPECT_EQ(OrthexChecker::SharedProperyLoad(kGroup, lower), Variant(u"kept"));
  EXPECT_EQ(OrthexChecker::SharedProperyLoad(kGroup, inside), Variant(u"kept"));
}

TEST(SharedStoreAccess, FirstLetterCodeIsTheCodePageByteOfTheFirstCharacter) {
  struct Case {
    std::u16string word;
    int code;
  };
  // Each character maps to its byte in the code page, not to its code point. U+20AC gives 128,
  // U+0161 gives 154 and U+009D keeps 157. Characters with no byte there, such as U+0141 and
  // U+4E2D, give 63, the code of '?'. The empty word gives 0.
  for (const Case& c : {Case{u"", 0}, Case{u"apple", 97}, Case{u"Apple", 65}, Case{u"3com", 51},
                        Case{u"\u00E9t\u00E9", 233}, Case{u"\u20AC", 128}, Case{u"\u0161", 154},
                        Case{u"\u009D", 157}, Case{u"\u0141odz", 63}, Case{u"\u4E2D", 63}}) {
    EXPECT_EQ(OrthexChecker::FirstLetterCode(c.word), c.code) << text::toUtf8(c.word);
  }
}

TEST(Selection, DictionaryPositionIsTheFirstExactMatch) {
  OrthexChecker engine;
  EXPECT_EQ(engine.getDictionaryPosition(u"English"), -1);
  // The list holds a duplicate and a case variant: the lookup returns the first exact match and
  // treats case as significant.
  engine.arrDictionaryList = {u"English", u"ENGLISH", u"English"};
  EXPECT_EQ(engine.getDictionaryPosition(u"English"), 0);
  EXPECT_EQ(engine.getDictionaryPosition(u"ENGLISH"), 1);
  EXPECT_EQ(engine.getDictionaryPosition(u"english"), -1);
}

// Two dictionaries that take turns at position 0, each with its own "c" bucket.
class SelectionCaches : public testing::Test {
 protected:
  void SetUp() override {
    // substr(7) removes the seven characters of "ORTHEX.", because store keys are built as
    // "ORTHEX." + identifier + section, as below.
    first = uniqueName("_A").substr(7);  // identifiers, without "ORTHEX."
    second = uniqueName("_B").substr(7);
    for (const auto& [id, word] : {std::pair{first, u"cat"}, std::pair{second, u"cot"}}) {
      OrthexChecker::SharedProperySave(kGroup, u"ORTHEX." + id + u".WORDS.99", Variant::fromStrings({word}));
    }
  }
  std::u16string first, second;
  OrthexChecker engine;
};

TEST_F(SelectionCaches, ClearDictionariesAlsoForgetsTheCachedBuckets) {
  engine.arrDictionaryList = {first};
  // This fills position 0's cache with the "cat" bucket; without the clear, the second dictionary
  // at that same position would be answered from that cell.
  ASSERT_EQ(engine.resolveWordRef(u"c0", first), u"cat");
  EXPECT_TRUE(engine.clearDictionaries().isEmpty());
  EXPECT_TRUE(engine.arrDictionaryList.empty());

  engine.arrDictionaryList = {second};
  EXPECT_EQ(engine.resolveWordRef(u"c0", second), u"cot");
}

TEST_F(SelectionCaches, ForgetCachedBucketsRereadsOnePosition) {
  engine.arrDictionaryList = {first};
  ASSERT_EQ(engine.resolveWordRef(u"c0", first), u"cat");
  OrthexChecker::SharedProperySave(kGroup, u"ORTHEX." + first + u".WORDS.99", Variant::fromStrings({u"cab"}));
  // Still "cat": the engine answers from its cached bucket and ignores the newer save until the
  // position is forgotten.
  EXPECT_EQ(engine.resolveWordRef(u"c0", first), u"cat");

  engine.forgetCachedBuckets(0);
  EXPECT_EQ(engine.resolveWordRef(u"c0", first), u"cab");
  engine.forgetCachedBuckets(-1);  // positions without cells are no-ops
  engine.forgetCachedBuckets(40);
}

}  // namespace
}  // namespace qm::engine
