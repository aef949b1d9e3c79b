/*
 * Drives phonetic lookup through an OrthexChecker engine: each test saves WORDS and PHON buckets
 * into the shared store under its own identifier, adds that identifier to the engine's dictionary
 * list, then calls PhoneticSuggest, findPhoneticEntry or resolveWordRef. An engine reads each
 * bucket once into its cache, so later saves reach only a fresh engine. Damaged entries must raise
 * error 9 naming the dictionary.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

// The store is process-wide: every test stores its buckets under an
// identifier of its own.
std::u16string uniqueId() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return text::fromUtf8(std::string("PHONLOOKUP_") + info->test_suite_name() + "_" + info->name());
}

void saveBucket(std::u16string_view id, std::u16string_view section, int code, const Variant& value) {
  OrthexChecker::SharedProperySave(kGroup, u"ORTHEX." + std::u16string(id) + std::u16string(section) + text::decimal(code),
                                   value);
}

// cat, cot and kit share the key KT; cats has KTS. References point into the
// WORDS buckets of "c" (99) and "k" (107).
class PhoneticLookup : public testing::Test {
 protected:
  void SetUp() override {
    id = uniqueId();
    saveBucket(id, u".WORDS.", 99, Variant::fromStrings({u"cat", u"cats", u"cot"}));
    saveBucket(id, u".WORDS.", 107, Variant::fromStrings({u"kit"}));
    // Entries must stay sorted for the binary search: "KT#c0|c2|k0" sorts before "KTS#c1" because
    // '#' (35) is below 'S' (83). The references read c0 = cat, c2 = cot, k0 = kit and c1 = cats.
    saveBucket(id, u".PHON.", 75, Variant::fromStrings({u"KT#c0|c2|k0", u"KTS#c1"}));
    // The dictionary sits at position 1, behind an identifier that was never saved, so lookups
    // must find its position rather than assume 0.
    engine.arrDictionaryList = {u"OTHER", id};
  }
  std::u16string id;
  OrthexChecker engine;
};

TEST_F(PhoneticLookup, ReturnsTheWordsOfTheKeyEachFollowedByABar) {
  EXPECT_EQ(engine.PhoneticSuggest(u"kat", id), u"cat|cot|kit|");
  EXPECT_EQ(engine.PhoneticSuggest(u"KATZ", id), u"cats|");
}

// A missing key lands on its insertion point: KTR is above "KT#c0|c2|k0" and below "KTS#c1",
// giving index 1, while KX gives 2, the bucket size, which yields nothing.
TEST_F(PhoneticLookup, AnAbsentKeyYieldsTheNextGreaterKeyOfItsBucket) {
  EXPECT_EQ(engine.PhoneticSuggest(u"kater", id), u"cats|");  // KTR sorts between KT and KTS
  EXPECT_EQ(engine.PhoneticSuggest(u"kosh", id), u"");        // KX sorts after every entry
}

TEST_F(PhoneticLookup, EmptyKeyAndMissingBucketsFindNothing) {
  EXPECT_EQ(engine.PhoneticSuggest(u"1234", id), u"");
  EXPECT_EQ(engine.PhoneticSuggest(u"bat", id), u"");  // PHON.66 was never saved
  saveBucket(id, u".PHON.", 77, Variant(u""));         // an emptied bucket
  EXPECT_EQ(engine.PhoneticSuggest(u"mat", id), u"");
}

TEST_F(PhoneticLookup, AReferenceIntoAMissingWordsBucketGivesAnEmptyWord) {
  // WORDS bucket z was never saved, so z4 resolves to an empty word without any range check, and
  // the bars around it remain.
  saveBucket(id, u".PHON.", 80, Variant::fromStrings({u"PT#c0|z4|k0"}));
  EXPECT_EQ(engine.PhoneticSuggest(u"pat", id), u"cat||kit|");
}

TEST_F(PhoneticLookup, FindPhoneticEntryGivesTheInsertionPoint) {
  // A fresh, unloaded cell: the first findPhoneticEntry call loads PHON.75 into it and the later
  // cases reuse it.
  BucketCell bucket;
  struct Case {
    std::u16string key;
    long expected;
  };
  // K and KT sort before "KT#c0|c2|k0"; KTA, where 'A' is above '#', and KTS fall before "KTS#c1";
  // KZ sorts after both; the empty key gives -1 before any search.
  for (const Case& c : {Case{u"K", 0}, Case{u"KT", 0}, Case{u"KTA", 1}, Case{u"KTS", 1}, Case{u"KZ", 2},
                        Case{u"", -1}}) {
    EXPECT_EQ(engine.findPhoneticEntry(c.key, bucket, id), c.expected) << text::toUtf8(c.key);
  }
  BucketCell missing;
  // BT belongs to the never-saved PHON.66, so the cell ends with no array and the call gives -2;
  // it is still marked loaded, so the store is not asked again.
  EXPECT_EQ(engine.findPhoneticEntry(u"BT", missing, id), -2);
  EXPECT_TRUE(missing.loaded);
}

TEST_F(PhoneticLookup, EachBucketIsReadFromTheStoreOncePerEngine) {
  ASSERT_EQ(engine.PhoneticSuggest(u"kat", id), u"cat|cot|kit|");
  ASSERT_EQ(engine.PhoneticSuggest(u"bat", id), u"");
  // The first engine has already cached PHON.75, PHON.66 (as missing) and WORDS.99, so it keeps
  // its old answers; only the fresh engine sees KT#c1 and BT#c1 pointing at index 1 of {cab, cob}.
  saveBucket(id, u".PHON.", 75, Variant::fromStrings({u"KT#c1"}));
  saveBucket(id, u".PHON.", 66, Variant::fromStrings({u"BT#c1"}));
  saveBucket(id, u".WORDS.", 99, Variant::fromStrings({u"cab", u"cob"}));

  EXPECT_EQ(engine.PhoneticSuggest(u"kat", id), u"cat|cot|kit|");
  EXPECT_EQ(engine.PhoneticSuggest(u"bat", id), u"");

  OrthexChecker fresh;
  fresh.arrDictionaryList = {id};
  EXPECT_EQ(fresh.PhoneticSuggest(u"kat", id), u"cob|");
  EXPECT_EQ(fresh.PhoneticSuggest(u"bat", id), u"cob|");
}

TEST_F(PhoneticLookup, AnIdentifierOutsideTheSelectionIsASubscriptError) {
  try {
    engine.PhoneticSuggest(u"kat", u"NOT_SELECTED");
    FAIL() << "expected error 9";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kSubscriptOutOfRange);
  }
  EXPECT_THROW(engine.resolveWordRef(u"c0", u"NOT_SELECTED"), Error);
}

TEST(PhoneticLookupSelection, PositionsPastFifteenHaveCacheCells) {
  const std::u16string id = uniqueId();
  saveBucket(id, u".WORDS.", 99, Variant::fromStrings({u"cat"}));
  saveBucket(id, u".PHON.", 75, Variant::fromStrings({u"KT#c0"}));
  OrthexChecker engine;
  for (int i = 0; i < 20; ++i) engine.arrDictionaryList.push_back(u"FILLER" + text::decimal(i));
  engine.arrDictionaryList.push_back(id);
  EXPECT_EQ(engine.PhoneticSuggest(u"kat", id), u"cat|");
}

// A damaged stored dictionary must give a clear error, never an out-of-range
// read. Each entry is stored as the only entry of the K bucket.
TEST(PhoneticLookupDamaged, BadReferencesRaiseErrorNine) {
  const std::u16string base = uniqueId();
  int n = 0;
  // Each entry breaks a different rule: c7 is past the one-word bucket, "c" has no index, x, '-'
  // and a space are not digits, the empty reference between "||" is too short, the long number
  // passes the 100,000,000 bound, and "KT" matches the key exactly but has no '#'. "KT#" is well
  // formed and simply has no references.
  for (const char16_t* entry : {u"KT#c7", u"KT#c", u"KT#cx", u"KT#c-1", u"KT#c 0", u"KT#c0||c0", u"KT#",
                                u"KT#c99999999999999999999999", u"KT"}) {
    const std::u16string id = base + text::decimal(n++);
    saveBucket(id, u".WORDS.", 99, Variant::fromStrings({u"cat"}));
    saveBucket(id, u".PHON.", 75, Variant::fromStrings({entry}));
    OrthexChecker engine;
    engine.arrDictionaryList = {id};
    if (std::u16string_view(entry) == u"KT#") {
      EXPECT_EQ(engine.PhoneticSuggest(u"kat", id), u"");  // no references at all
      continue;
    }
    try {
      engine.PhoneticSuggest(u"kat", id);
      ADD_FAILURE() << "no error for " << text::toUtf8(entry);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kSubscriptOutOfRange) << text::toUtf8(entry);
      EXPECT_NE(e.description().find(id), std::u16string::npos);
    }
  }
}

TEST(PhoneticLookupDamaged, ANonTextEntryIsATypeMismatch) {
  const std::u16string id = uniqueId();
  // With two entries, the binary search first probes index 0, the number 1.5, so the failure comes
  // before any reference is read.
  saveBucket(id, u".PHON.", 75, Variant(Array{Variant(1.5), Variant(u"KT#c0")}));
  OrthexChecker engine;
  engine.arrDictionaryList = {id};
  try {
    engine.PhoneticSuggest(u"kat", id);
    FAIL() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kTypeMismatch);
  }
}

}  // namespace
}  // namespace qm::engine
