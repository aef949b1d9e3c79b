#include "engine/orthex_checker.h"

#include "engine/store/dictionary_snapshot.h"

#include "platform/codepage.h"
#include "platform/shared_store.h"
#include "platform/text.h"

namespace qm::engine {

// The store hands out immutable values (arrays are shared, never written
// after construction), so storing and returning the value itself already
// gives every holder an independent copy.
void OrthexChecker::SharedProperySave(std::u16string_view GRP_NAME, std::u16string_view PRP_NAME, Variant myvalue) {
  SharedStore::instance().save(GRP_NAME, PRP_NAME, std::move(myvalue));
}

Variant OrthexChecker::SharedProperyLoad(std::u16string_view GRP_NAME, std::u16string_view PRP_NAME) {
  return SharedStore::instance().load(GRP_NAME, PRP_NAME);
}

// A prefix match despite the name: callers pass "ORTHEX." and an identifier
// and expect every property of that dictionary, whatever its suffix, to go.
// Properties are never removed, only nulled, so a reader that already holds
// a bucket keeps a valid value.
Variant OrthexChecker::ClearApplicationVariablesBySuffix(std::u16string_view strSuffix) {
  // Snapshots first, as a build publishes before it writes properties.
  emptySnapshotsByPrefix(strSuffix);
  SharedStore& store = SharedStore::instance();
  for (const std::u16string& name : store.names(kGroup)) {
    if (text::startsWith(name, strSuffix)) store.save(kGroup, name, Variant::null());
  }
  return Variant();
}

// Emptying the caches too: the positions are reused by the next selection,
// and a cell left behind would serve the buckets of the dictionary that held
// the position before.
Variant OrthexChecker::clearDictionaries() {
  arrDictionaryList.clear();
  arrWordCache.clear();
  arrPhoneticCache.clear();
  arrSnapshotCache.clear();
  return Variant();
}

int OrthexChecker::getDictionaryPosition(std::u16string_view id) const {
  for (std::size_t i = 0; i < arrDictionaryList.size(); ++i) {
    if (arrDictionaryList[i] == id) return static_cast<int>(i);
  }
  return -1;
}

int OrthexChecker::FirstLetterCode(std::u16string_view word) {
  return word.empty() ? 0 : codepage::toByte(word.front());
}

void OrthexChecker::loadBucket(BucketCell& cell, int position, std::u16string_view dictionaryIdentifier,
                               std::u16string_view section, int code) {
  if (cell.loaded) return;
  const bool words = section == u".WORDS.";
  const auto fromSnapshot = [&](const DictionarySnapshot& snapshot) {
    if (code >= 0 && code < 256) cell.bucket = (words ? snapshot.words : snapshot.phonetic)[static_cast<std::size_t>(code)];
    cell.loaded = true;
  };

  std::shared_ptr<const DictionarySnapshot>* taken = nullptr;
  if (position >= 0) {
    const auto p = static_cast<std::size_t>(position);
    if (arrSnapshotCache.size() <= p) arrSnapshotCache.resize(p + 1);
    taken = &arrSnapshotCache[p];
    if (*taken) return fromSnapshot(**taken);
  }

  // No snapshot taken yet: read the property, then look for a snapshot. A
  // build publishes its snapshot before it writes any property, so finding
  // none after the read means the property was not written by a build, and
  // the bucket cannot belong to a build other than the snapshot taken later.
  std::u16string name = u"ORTHEX.";
  name.append(dictionaryIdentifier).append(section).append(text::decimal(code));
  const Variant value = SharedProperyLoad(kGroup, name);
  if (auto published = publishedSnapshot(dictionaryIdentifier)) {
    if (taken) *taken = published;
    return fromSnapshot(*published);
  }
  cell.bucket = value.isArray() ? value.arrayPtr() : nullptr;
  cell.loaded = true;
}

// A position without cached rows has nothing to forget.
void OrthexChecker::forgetCachedBuckets(int position) {
  if (position < 0) return;
  const auto p = static_cast<std::size_t>(position);
  if (p < arrWordCache.size()) arrWordCache[p] = BucketRow{};
  if (p < arrPhoneticCache.size()) arrPhoneticCache[p] = BucketRow{};
  if (p < arrSnapshotCache.size()) arrSnapshotCache[p] = nullptr;
}

}  // namespace qm::engine
