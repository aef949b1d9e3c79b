/*
 * Checks the store's contract on fresh local instances. An unsaved property reads as nullptr, as
 * Empty and with no names. A saved array comes back as the very same shared object. A later save
 * leaves values already fetched untouched, and instance() yields one object for the process.
 */
#include "platform/shared_store.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

TEST(SharedStore, NeverSavedIsNullOrEmpty) {
  SharedStore store;
  EXPECT_EQ(store.get(u"G", u"P"), nullptr);
  EXPECT_TRUE(store.load(u"G", u"P").isEmpty());
  EXPECT_TRUE(store.names(u"G").empty());
  store.save(u"G", u"Other", 1);
  EXPECT_EQ(store.get(u"G", u"P"), nullptr);
  EXPECT_EQ(store.get(u"g", u"Other"), nullptr);  // names are exact
}

TEST(SharedStore, SavedArrayLoadsEqualAndShared) {
  SharedStore store;
  const Variant words = Variant::fromStrings({u"apple", u"banana"});
  store.save(u"ORTHEX_Application", u"ORTHEX.English.WORDS.97", words);

  const auto stored = store.get(u"ORTHEX_Application", u"ORTHEX.English.WORDS.97");
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(*stored == words);
  EXPECT_EQ(stored->arrayPtr(), words.arrayPtr());  // the very array, not a copy
  EXPECT_EQ(store.load(u"ORTHEX_Application", u"ORTHEX.English.WORDS.97").arrayPtr(), words.arrayPtr());
  EXPECT_EQ(store.get(u"ORTHEX_Application", u"ORTHEX.English.WORDS.97"), stored);  // same value object
}

TEST(SharedStore, SaveReplacesWithoutTouchingHeldValues) {
  SharedStore store;
  store.save(u"G", u"P", u"first");
  const auto held = store.get(u"G", u"P");
  // Saving again, even Null, replaces the stored pointer, while held keeps the old value alive, so
  // it still reads "first".
  store.save(u"G", u"P", Variant::null());
  EXPECT_EQ(held->string(), u"first");
  EXPECT_TRUE(store.load(u"G", u"P").isNull());  // saved Null differs from never saved
  ASSERT_NE(store.get(u"G", u"P"), nullptr);

  store.save(u"G", u"Q", true);
  store.save(u"H", u"R", true);
  auto names = store.names(u"G");
  // names() gives no order, so the list is sorted first; the save to H must not show up among G's
  // names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"P", u"Q"}));
}

TEST(SharedStore, InstanceIsOneStorePerProcess) {
  SharedStore::instance().save(u"shared_store_test", u"P", 7);
  EXPECT_EQ(&SharedStore::instance(), &SharedStore::instance());
  EXPECT_TRUE(SharedStore::instance().load(u"shared_store_test", u"P") == 7);
}

}  // namespace
}  // namespace qm
