/*
 * Clears a dictionary's state from both the snapshot registry and the shared store, snapshots
 * first.
 */
#include "engine/store/shared_store_access.h"

#include <string>

#include "engine/store/bucket_cache.h"
#include "engine/store/dictionary_snapshot.h"
#include "platform/shared_store.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace qm::engine {

void clearDictionaryProperties(std::u16string_view prefix) {
  emptySnapshotsByPrefix(prefix);
  SharedStore& store = SharedStore::instance();
  // Each full property name in kGroup is compared, so a prefix ending mid-identifier also clears
  // longer identifiers that begin with it.
  for (const std::u16string& name : store.names(kGroup)) {
    if (text::startsWith(name, prefix)) store.save(kGroup, name, Variant::null());
  }
}

}  // namespace qm::engine
