#include "engine/orthex_checker.h"

#include "engine/store/dictionary_snapshot.h"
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

// Emptying the cache too (see BucketCache::clear).
Variant OrthexChecker::clearDictionaries() {
  arrDictionaryList.clear();
  cache_.clear();
  return Variant();
}

}  // namespace qm::engine
